// Task records go back into the schedule field by field, as text: the application reads dates,
// priorities, task types and percentages from their text as a user's typing, and refuses what it
// cannot take, which ends the record there.
#include "sync/task_sync.hpp"

#include "common/convert.hpp"
#include "common/globals.hpp"
#include "common/host_values.hpp"
#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/document_lookup.hpp"
#include "sync/extra_fields.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/record_columns.hpp"
#include "sync/sync_support.hpp"

namespace marlowick {
namespace {

using sync::Column;

constexpr int32_t kNameField = 0x0B40000E;
constexpr int32_t kStartField = 0x0B400023;
constexpr int32_t kFinishField = 0x0B400024;
constexpr int32_t kPriorityField = 0x0B400019;
constexpr int32_t kTypeField = 0x0B400080;
constexpr int32_t kPercentCompleteField = 0x0B400020;
constexpr int32_t kWbsField = 0x0B400010;

// A record of this many entries or fewer is not applied.
constexpr int32_t kFixedTaskKeys = 8;

}  // namespace

bool MSProjSyncTaskList(const std::string&, const Variant& value) {
  return routine("MSProjSyncTaskList", false, [&](bool& done) {
    Ref<HostDictionary> records = hostDictionary(value);
    sync::FirstFailure failure;
    failure.noteBuild(MSProjCreateTaskDict());
    done = sync::applyEach(*records, failure, [](const Variant& key, const Variant& record) {
      return MSProjSyncTask(sync::rowNamed<Task>(gTaskDict, CStr(key)), record);
    });
  });
}

// The revision name is not written: it is what found the task.
bool MSProjSyncTask(const Ref<Task>& task, const Variant& record) {
  return routine("MSProjSyncTask", false, [&](bool& applied) {
    Ref<HostDictionary> r = hostDictionary(record);
    if (r->Count() <= kFixedTaskKeys) return;
    sync::writeColumns(task, *r,
                       {{"RevDes", kNameField, false},
                        {"TaskSDate", kStartField, false},
                        {"TaskEDate", kFinishField, false},
                        {"TaskPriority", kPriorityField, false},
                        {"TaskType", kTypeField, false},
                        {"TaskPntCpt", kPercentCompleteField, false},
                        {"TaskWBSCode", kWbsField, false}});
    sync::writeExtraFields(task, *r, pjTask);
    applied = true;
  });
}

bool MSProjAddTaskList(const std::string&, const Variant& value) {
  return routine("MSProjAddTaskList", false, [&](bool& done) {
    Ref<HostDictionary> records = hostDictionary(value);
    sync::FirstFailure failure;
    failure.noteBuild(MSProjCreateTaskDict());
    done = sync::applyEach(*records, failure, [](const Variant& key, const Variant& record) {
      const std::string anchorName = sync::anchorNameOf(CStr(key));
      Ref<Task> anchor;
      if (!anchorName.empty()) anchor = sync::rowNamed<Task>(gTaskDict, anchorName);
      return MSProjAddTask(anchor, record);
    });
  });
}

bool MSProjAddTask(const Ref<Task>& anchor, const Variant& record) {
  return routine("MSProjAddTask", false, [&](bool& applied) {
    Ref<Project> target = anchor ? anchor->Parent() : MSProjGetActiveDocument();
    const int32_t position =
        anchor ? sync::positionOf(target->GetTasks(), anchor) : target->GetTasks()->Count() + 1;
    Ref<HostDictionary> r = hostDictionary(record);
    const std::string revName = trim(CStr(hostItem(*r, "RevName")));
    Ref<Task> task = sync::rowNamed<Task>(gTaskDict, revName);
    const bool created = !task;
    if (created) task = target->GetTasks()->Add(hostItem(*r, "RevDes"), Variant(position));
    if (r->Count() <= kFixedTaskKeys) return;  // a new task keeps only its name
    sync::writeColumns(task, *r, {{"RevName", gTaskRevField, true}});
    // Entered under the name it now carries, so the records after it find it.
    if (created && gTaskDict) gTaskDict->setItem(revName, Variant(task));
    sync::writeColumns(task, *r,
                       {{"RevDes", kNameField, true},
                        {"TaskSDate", kStartField, false},
                        {"TaskEDate", kFinishField, false},
                        {"TaskPriority", kPriorityField, false},
                        {"TaskType", kTypeField, false},
                        {"TaskPntCpt", kPercentCompleteField, false},
                        {"TaskWBSCode", kWbsField, true}});
    sync::writeExtraFields(task, *r, pjTask);
    applied = true;
  });
}

}  // namespace marlowick
