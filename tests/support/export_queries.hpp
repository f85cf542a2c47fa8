#pragma once
// The export queries as the benchmark runs them: a generated schedule of n tasks, each query as
// the component runs it, the same query as a direct loop, and the automation calls the
// algorithm prescribes for it.
//
// A direct loop makes exactly the automation calls the component makes, on the same simulated
// objects and in the same order, and builds the same collections; it leaves out only what is
// the component's own: routine frames, trace lines, the error state. Timing one against the other
// gives the component's own cost. The schedule is one flat project, so the loops make the family
// walk's calls for a project without subprojects.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/collection.hpp"
#include "common/convert.hpp"
#include "common/dictionary.hpp"
#include "common/text.hpp"
#include "export/assignment_relations.hpp"
#include "export/duration_amount.hpp"
#include "export/records.hpp"
#include "export/task_relations.hpp"
#include "msproject/connection.hpp"
#include "msproject/revision_fields.hpp"
#include "sim/model/world.hpp"

namespace marlowick::bench {

using nlohmann::json;

// n tasks (a multiple of 10) in groups of ten: a top-level summary over nine subtasks, each
// subtask after the one before with a two-day lag and with one of n / 10 resources assigned
// (480 minutes of work, a delay of "1d"); every row with a revision name.
inline json exportSchedule(int n) {
  const int resourceCount = n / 10;
  json tasks = json::array();
  for (int uid = 1; uid <= n; ++uid) {
    const bool summary = uid % 10 == 1;
    json row = {{"uid", uid},
                {"name", "Task " + std::to_string(uid)},
                {"outlineLevel", summary ? 1 : 2},
                {"fields", {{"Text30", "T-" + std::to_string(uid)}}}};
    if (!summary) {
      if (uid % 10 != 2) row["predecessors"] = {{{"uid", uid - 1}, {"lag", "2d"}}};
      row["assignments"] = {
          {{"resource", uid % resourceCount + 1}, {"work", 480}, {"delay", "1d"}}};
    }
    tasks.push_back(std::move(row));
  }
  json resources = json::array();
  for (int uid = 1; uid <= resourceCount; ++uid) {
    resources.push_back({{"uid", uid},
                         {"name", "Resource " + std::to_string(uid)},
                         {"fields", {{"Text30", "R-" + std::to_string(uid)}}}});
  }
  json plan = {{"fullName", "/data/Plan.mpp"},
               {"summary", {{"name", "PLAN"}}},
               {"tasks", tasks},
               {"resources", resources}};
  return {{"projects", {plan}}};
}

// The schedule of n tasks, loaded once, attached as the running application with the revision
// fields an Integration object sets.
inline sim::World& attachedSchedule(int n) {
  static std::map<int, std::shared_ptr<sim::World>> worlds;
  auto& world = worlds[n];
  if (!world) world = sim::World::load(exportSchedule(n));
  sim::install(world);
  gMSProjApp = world->application();
  gTaskRevField = 0x0B400150;  // task Text30
  gResRevField = 0x0C4000F4;   // resource Text30
  return *world;
}

namespace direct {

inline Ref<Collection> newCollection() { return Ref<Collection>(std::make_shared<Collection>()); }

// The document lookup of "ROOT" and the family of a project without subprojects.
inline Ref<Project> rootFamily() {
  Ref<Project> document = gMSProjApp->ActiveProject();
  const bool isActive = upper(document->ProjectSummaryTask()->Name()) == "ROOT";
  Dictionary family;
  family.add(document->ProjectSummaryTask()->Name(), Variant(document));
  for (const Ref<Subproject>& entry : document->GetSubprojects()->Items()) (void)entry;
  (void)isActive;
  return document;
}

inline bool owned(const Ref<Task>& task, const std::string& walked) {
  return upper(trim(task->Parent()->Name())) == walked;
}

inline Ref<Collection> taskRecords() {
  Ref<Project> project = rootFamily();
  Ref<Collection> result = newCollection();
  const std::string walked = upper(trim(project->Name()));
  for (const Ref<Task>& task : project->GetTasks()->Items()) {
    if (!owned(task, walked)) continue;
    auto record = std::make_shared<Dictionary>();
    record->add("RevName", Variant(task->GetField(gTaskRevField)));
    record->add("RevDes", Variant(task->GetField(0x0B40000E)));
    record->add("TaskSDate", task->Start());
    record->add("TaskEDate", task->Finish());
    record->add("TaskPriority", task->Priority());
    record->add("TaskType", Variant(task->GetField(0x0B400080)));
    record->add("TaskStatus", Variant(task->GetField(0x0B40021F)));
    record->add("TaskPntCpt", Variant(task->GetField(0x0B400020)));
    record->add("TaskWBSCode", Variant(task->GetField(0x0B400010)));
    result->add(Variant(record));
  }
  return result;
}

inline Ref<Collection> resourceRecords() {
  Ref<Project> project = rootFamily();
  Ref<Collection> result = newCollection();
  const std::string walked = upper(trim(project->Name()));
  for (const Ref<Resource>& resource : project->GetResources()->Items()) {
    const bool own = upper(trim(resource->Parent()->Name())) == walked;
    if (!own || resource->Type() != 0) continue;
    auto record = std::make_shared<Dictionary>();
    record->add("RevName", Variant(resource->GetField(gResRevField)));
    record->add("RevDes", Variant(resource->GetField(0x0C400001)));
    record->add("EMail", Variant(resource->GetField(0x0C400023)));
    result->add(Variant(record));
  }
  return result;
}

inline Ref<Collection> taskLinks() {
  Ref<Project> project = rootFamily();
  Ref<Collection> result = newCollection();
  Dictionary seen;
  const std::string walked = upper(trim(project->Name()));
  for (const Ref<Task>& task : project->GetTasks()->Items()) {
    if (!owned(task, walked)) continue;
    for (const Ref<TaskDependency>& link : task->GetTaskDependencies()->Items()) {
      const std::string from = link->From()->GetField(gTaskRevField);
      const std::string to = link->To()->GetField(gTaskRevField);
      const std::string key = from + "," + to;
      if (seen.exists(key)) continue;
      Ref<Collection> relation = newCollection();
      for (const Variant& element : {Variant(from), Variant(to), Variant(link->Type())}) {
        relation->add(element);
      }
      appendDurationAmount(*relation, link->Lag(), TextAmount::Long);
      result->add(Variant(relation));
      seen.add(key, Variant(key));
    }
  }
  return result;
}

// The children of task below it; the summary tasks among them are added to pending.
inline void outlineChildren(const Ref<Task>& task, Collection& result, Dictionary& pending) {
  std::vector<Ref<Task>> children = task->OutlineChildren()->Items();
  if (children.empty()) return;
  const std::string parentOwner = upper(trim(task->Parent()->Name()));
  for (const Ref<Task>& child : children) {
    if (!owned(child, parentOwner)) continue;
    Ref<Collection> relation = newCollection();
    relation->add(Variant(task->GetField(gTaskRevField)));
    const std::string childName = child->GetField(gTaskRevField);
    relation->add(Variant(childName));
    result.add(Variant(relation));
    if (child->OutlineChildren()->Count() > 0) pending.add(childName, Variant(child));
  }
}

inline Ref<Collection> outline() {
  Ref<Project> project = rootFamily();
  Ref<Collection> result = newCollection();
  Dictionary firstLevel;
  for (const Ref<Task>& child : project->ProjectSummaryTask()->OutlineChildren()->Items()) {
    outlineChildren(child, *result, firstLevel);
  }
  Dictionary work;
  for (const auto& [key, item] : firstLevel) {
    outlineChildren(item.as<Task>(), *result, work);
    if (work.exists(key)) work.remove(key);
  }
  while (work.count() > 0) {
    const std::string key = work.begin()->first;
    outlineChildren(work.begin()->second.as<Task>(), *result, work);
    work.remove(key);
  }
  return result;
}

inline Ref<Collection> assignments() {
  Ref<Project> project = rootFamily();
  Ref<Collection> result = newCollection();
  const std::string walked = upper(trim(project->Name()));
  for (const Ref<Task>& task : project->GetTasks()->Items()) {
    if (!owned(task, walked)) continue;
    std::vector<Ref<Assignment>> all = task->GetAssignments()->Items();
    if (all.empty()) continue;
    const std::vector<Ref<Resource>> resources = task->GetResources()->Items();
    for (const Ref<Assignment>& assignment : all) {
      Ref<Resource> resource;
      const int32_t uid = assignment->ResourceUniqueID();
      for (const Ref<Resource>& r : resources) {
        if (r->UniqueID() == uid) {
          resource = r;
          break;
        }
      }
      Ref<Collection> relation = newCollection();
      relation->add(Variant(task->GetField(gTaskRevField)));
      relation->add(Variant(resource->GetField(gResRevField)));
      appendDurationAmount(*relation, assignment->Work(), TextAmount::Double);
      appendDurationAmount(*relation, Variant(CStr(assignment->Delay())), TextAmount::Double);
      result->add(Variant(relation));
    }
  }
  return result;
}

}  // namespace direct

struct ExportQuery {
  const char* name;  // the keyword
  std::function<Ref<Collection>()> component;
  std::function<Ref<Collection>()> direct;
  // The automation calls of one run on exportSchedule(n). Every whole-document query first
  // looks "ROOT" up (ActiveProject, ProjectSummaryTask, Name: 3) and gathers the family
  // (ProjectSummaryTask, Name, GetSubprojects, Items: 4); a walk over the rows then reads the
  // project's Name and its Tasks (or Resources) and their Items: 3. The counts per row are in
  // docs/performance.md.
  int64_t (*calls)(int64_t n);
};

inline const std::vector<ExportQuery>& exportQueries() {
  static const std::vector<std::string> taskArgs = {"PM_TASKS"};
  static const std::vector<std::string> resourceArgs = {"PM_RESOURCES"};
  static const std::vector<ExportQuery> queries = {
      // 11 per task.
      {"PM_TASKS", [] { return MSProjGetTaskRef("ROOT", taskArgs, VbFalse); }, direct::taskRecords,
       [](int64_t n) { return 10 + 11 * n; }},
      // 6 per resource, n / 10 resources.
      {"PM_RESOURCES", [] { return MSProjGetResRef("ROOT", resourceArgs, VbFalse); },
       direct::resourceRecords, [](int64_t n) { return 10 + 6 * (n / 10); }},
      // 4 per task, 10 per link, 8 links per 10 tasks.
      {"RELTASK2TASK", [] { return MSProjGetTaskToTaskRel("ROOT", VbFalse); }, direct::taskLinks,
       [](int64_t n) { return 10 + 4 * n + 10 * (8 * n / 10); }},
      // The summary's children 3, then 4 + 6 per child for each of the n / 10 summaries.
      {"RELWBSTASK2TASK", [] { return MSProjGetWBSTaskToTaskRel("ROOT"); }, direct::outline,
       [](int64_t n) { return 7 + 3 + (4 + 6 * 9) * (n / 10); }},
      // 4 per task, 2 + 6 per assignment for the 9 subtasks of every 10 tasks.
      {"RELTASK2RES", [] { return MSProjGetTaskToResRel("ROOT", VbFalse); }, direct::assignments,
       [](int64_t n) { return 10 + 4 * n + (2 + 6) * (9 * n / 10); }},
  };
  return queries;
}

}  // namespace marlowick::bench
