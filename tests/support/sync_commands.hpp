#pragma once
// The synchronisation commands as the benchmark runs them: a generated schedule, the command
// values, and for each command a direct loop.
//
// A direct loop makes exactly the automation calls the component's command makes, on the same
// simulated objects, and leaves the schedule as the command does; it leaves out only what is the
// component's own: routine frames, trace lines, the error state, the checks of the host's values.
// It reads the host's dictionaries as the component must, by their keys and then each item by its
// key: a host's dictionary is an automation object and offers no other way through its entries.
// Timing one against the other gives the component's own cost. The schedule is one flat project,
// so the loops make the family walk's calls for a project without subprojects.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/convert.hpp"
#include "common/dictionary.hpp"
#include "common/host_values.hpp"
#include "common/text.hpp"
#include "msproject/automation.hpp"
#include "msproject/connection.hpp"
#include "msproject/revision_fields.hpp"
#include "sim/model/world.hpp"

namespace marlowick::bench {

using nlohmann::json;

inline std::string taskName(int uid) { return "T-" + std::to_string(uid); }
inline std::string resourceName(int uid) { return "R-" + std::to_string(uid); }

// n tasks in a chain (each after the one before, one day of lag), every one named; r resources.
inline json syncSchedule(int n, int r) {
  json tasks = json::array();
  for (int uid = 1; uid <= n; ++uid) {
    json row = {{"uid", uid},
                {"name", "Task " + std::to_string(uid)},
                {"fields", {{"Text30", taskName(uid)}}}};
    if (uid > 1) row["predecessors"] = {{{"uid", uid - 1}, {"lag", 480}}};
    tasks.push_back(std::move(row));
  }
  json resources = json::array();
  for (int uid = 1; uid <= r; ++uid) {
    resources.push_back({{"uid", uid},
                         {"name", "Resource " + std::to_string(uid)},
                         {"fields", {{"Text30", resourceName(uid)}}}});
  }
  return {{"projects",
           {{{"fullName", "/data/Plan.mpp"},
             {"summary", {{"name", "PLAN"}}},
             {"tasks", tasks},
             {"resources", resources}}}}};
}

// The schedule loaded and attached as the running application, with the revision fields an
// Integration object sets.
inline std::shared_ptr<sim::World> attachedSyncSchedule(int n, int r) {
  auto world = sim::World::load(syncSchedule(n, r));
  sim::install(world);
  gMSProjApp = world->application();
  gTaskRevField = 0x0B400150;  // task Text30
  gResRevField = 0x0C4000F4;   // resource Text30
  return world;
}

inline Variant array(std::vector<Variant> items) { return Variant(Array{0, std::move(items)}); }

inline std::shared_ptr<Dictionary> taskRecord(const std::string& revName, int i) {
  auto r = std::make_shared<Dictionary>();
  r->add("RevName", Variant(revName));
  r->add("RevDes", Variant("Task " + std::to_string(i) + " again"));
  r->add("TaskSDate", Variant("1/7/2025 8:00:00 AM"));
  r->add("TaskEDate", Variant("1/8/2025 5:00:00 PM"));
  r->add("TaskPriority", Variant(int32_t{600}));
  r->add("TaskType", Variant("Fixed Duration"));
  r->add("TaskStatus", Variant(""));
  r->add("TaskPntCpt", Variant("10%"));
  r->add("TaskWBSCode", Variant(std::to_string(i)));
  return r;
}

// Every task's record, by its name.
inline Variant syncTaskValue(int n) {
  auto value = std::make_shared<Dictionary>();
  for (int i = 1; i <= n; ++i) value->add(taskName(i), Variant(taskRecord(taskName(i), i)));
  return Variant(value);
}
// n new tasks, appended.
inline Variant addTaskValue(int n) {
  auto value = std::make_shared<Dictionary>();
  for (int i = 1; i <= n; ++i) {
    value->add(std::to_string(i) + "^$&&$^", Variant(taskRecord("N-" + std::to_string(i), i)));
  }
  return Variant(value);
}
// Every link of the chain again, with two hours of lag.
inline Variant syncTbomValue(int n) {
  auto value = std::make_shared<Dictionary>();
  for (int i = 1; i < n; ++i) {
    value->add(taskName(i) + "^$&&$^" + taskName(i + 1),
               array({Variant(taskName(i)), Variant(taskName(i + 1)), Variant::integer(1),
                      Variant("2"), Variant::integer(1)}));
  }
  return Variant(value);
}
// Task i gets resource i modulo the resources, 8 hours of work.
inline Variant syncRbomValue(int relations, int resources) {
  auto value = std::make_shared<Dictionary>();
  for (int i = 1; i <= relations; ++i) {
    const std::string resource = resourceName((i - 1) % resources + 1);
    value->add(taskName(i) + "^$&&$^" + resource,
               array({Variant(taskName(i)), Variant(resource), Variant("8"), Variant::integer(1),
                      Variant("0"), Variant::integer(1)}));
  }
  return Variant(value);
}

namespace direct {

// A lookup from the active project's rows, keyed by revision name (trimmed for tasks), each row
// taken when the project owns it; the first of a name stays.
template <class Row, class RowsOf, class KeyOf>
Dictionary lookup(RowsOf rowsOf, KeyOf keyOf) {
  Dictionary dict;
  Ref<Project> active = gMSProjApp->ActiveProject();
  Dictionary family;
  family.add(active->ProjectSummaryTask()->Name(), Variant(active));
  for (const Ref<Subproject>& entry : active->GetSubprojects()->Items()) (void)entry;
  for (const Ref<Row>& row : rowsOf(active)) {
    if (upper(trim(row->Parent()->Name())) != upper(trim(active->Name()))) continue;
    const std::string key = keyOf(row);
    if (!dict.exists(key)) dict.add(key, Variant(row));
  }
  return dict;
}

inline Dictionary taskLookup() {
  return lookup<Task>([](const Ref<Project>& p) { return p->GetTasks()->Items(); },
                      [](const Ref<Task>& t) { return trim(t->GetField(gTaskRevField)); });
}

inline Dictionary resourceLookup() {
  return lookup<Resource>([](const Ref<Project>& p) { return p->GetResources()->Items(); },
                          [](const Ref<Resource>& r) { return r->GetField(gResRevField); });
}

inline std::string keyPart(const std::string& key, size_t index) {
  const std::vector<std::string> parts = split(key, "^$&&$^");
  return index < parts.size() ? parts[index] : std::string();
}

inline std::string lagLetter(int16_t code) {
  switch (code) {
    case 0:
      return "M";
    case 1:
      return "H";
    case 2:
    case -1:
      return "D";
    case 3:
      return "W";
    default:
      return "";
  }
}

inline std::string amountLetter(int16_t code) {
  switch (code) {
    case 0:
      return "M";
    case 2:
      return "D";
    case 3:
      return "W";
    default:
      return "H";
  }
}

// The record's named fields in order, each key's text trimmed when trimmed says so.
inline void writeColumns(const Ref<Task>& task, const Dictionary& record, bool trimmed) {
  const struct {
    const char* key;
    int32_t field;
    bool trim;
  } columns[] = {{"RevDes", 0x0B40000E, trimmed},     {"TaskSDate", 0x0B400023, false},
                 {"TaskEDate", 0x0B400024, false},    {"TaskPriority", 0x0B400019, false},
                 {"TaskType", 0x0B400080, false},     {"TaskPntCpt", 0x0B400020, false},
                 {"TaskWBSCode", 0x0B400010, trimmed}};
  for (const auto& column : columns) {
    const std::string text = CStr(record.item(column.key));
    task->SetField(column.field, column.trim ? trim(text) : text);
  }
}

// Each entry of a dictionary the host handed over, read as any reader of the host's dictionary
// must read it (a host's dictionary is an automation object, with no way to go through its
// entries but its keys): the keys, then each item by its key.
template <class Visit>
void forEachEntry(const Variant& dictionary, Visit&& visit) {
  Ref<HostDictionary> host = hostDictionary(dictionary);
  for (const Variant& key : hostKeys(*host)) visit(key.asString(), host->Item(key));
}

// Every key the application knows as a field name, written into that field; what it refuses is
// passed over.
inline void writeExtraFields(const Ref<Task>& task, const Variant& record) {
  forEachEntry(record, [&](const std::string& key, const Variant& item) {
    try {
      Outcome<Variant> id = gMSProjApp->TryFieldNameToFieldConstant(key, pjTask);
      if (id && CLng(*id) != 0) task->TrySetField(CLng(*id), CStr(item));
    } catch (const AutomationError&) {
    }
  });
}

inline void syncTask(const Variant& value) {
  Dictionary tasks = taskLookup();
  forEachEntry(value, [&](const std::string& key, const Variant& item) {
    Ref<Task> task = tasks.item(key).as<Task>();
    const Dictionary& record = *item.as<Dictionary>();
    if (record.count() <= 8) return;
    writeColumns(task, record, false);
    writeExtraFields(task, item);
  });
}

// New records without an anchor: each appended to the active project.
inline void addTask(const Variant& value) {
  Dictionary tasks = taskLookup();
  forEachEntry(value, [&](const std::string&, const Variant& item) {
    Ref<Project> target = gMSProjApp->ActiveProject();
    const int32_t position = target->GetTasks()->Count() + 1;
    const Dictionary& record = *item.as<Dictionary>();
    const std::string revName = trim(CStr(record.item("RevName")));
    Variant known = tasks.item(revName);
    Ref<Task> task = known.isObject() ? known.as<Task>() : Ref<Task>();
    const bool created = !task;
    if (created) task = target->GetTasks()->Add(record.item("RevDes"), Variant(position));
    if (record.count() <= 8) return;
    task->SetField(gTaskRevField, revName);
    if (created) tasks.setItem(revName, Variant(task));
    writeColumns(task, record, true);
    writeExtraFields(task, item);
  });
}

inline void syncTbom(const Variant& value) {
  Dictionary tasks = taskLookup();
  forEachEntry(value, [&](const std::string& key, const Variant& relation) {
    const Array& link = relation.asArray();
    Ref<Task> predecessor = tasks.item(keyPart(key, 0)).as<Task>();
    const std::string wanted = trim(CStr(link.at(1)));
    Ref<TaskDependency> found;
    for (const Ref<TaskDependency>& d : predecessor->GetTaskDependencies()->Items()) {
      if (trim(d->To()->GetField(gTaskRevField)) == wanted) {
        found = d;
        break;
      }
    }
    if (!found) {
      Ref<Task> successor = tasks.item(CStr(link.at(1))).as<Task>();
      found = successor->GetTaskDependencies()->Add(predecessor, Variant::integer(CInt(link.at(2))),
                                                    Variant());
    }
    found->SetType(CInt(link.at(2)));
    found->SetLag(Variant(trim(CStr(link.at(3))) + lagLetter(CInt(link.at(4)))));
  });
}

inline void syncRbom(const Variant& value) {
  Dictionary tasks = taskLookup();
  forEachEntry(value, [&](const std::string& key, const Variant& relation) {
    const Array& amounts = relation.asArray();
    Ref<Task> task = tasks.item(keyPart(key, 0)).as<Task>();
    Dictionary resources = resourceLookup();
    Ref<Resource> resource = resources.item(trim(CStr(amounts.at(1)))).as<Resource>();
    Ref<Assignment> found;
    for (const Ref<Assignment>& a : task->GetAssignments()->Items()) {
      if (a->ResourceUniqueID() == resource->UniqueID()) {
        found = a;
        break;
      }
    }
    if (!found) {
      found = task->GetAssignments()->Add(Variant(task->ID()), Variant(resource->ID()), Variant());
    }
    found->SetWork(Variant(trim(CStr(amounts.at(2))) + amountLetter(CInt(amounts.at(3)))));
    found->SetDelay(Variant(trim(CStr(amounts.at(4))) + amountLetter(CInt(amounts.at(5)))));
  });
}

}  // namespace direct
}  // namespace marlowick::bench
