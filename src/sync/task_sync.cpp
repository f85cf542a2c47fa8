// Task records go back into the schedule field by field, as text: the application reads dates,
// priorities, task types and percentages from their text as a user's typing, and refuses what it
// cannot take, which ends the record there.
#include "sync/task_sync.hpp"

#include <array>

#include "common/convert.hpp"
#include "common/host_values.hpp"
#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/field_ids.hpp"
#include "msproject/revision_fields.hpp"
#include "sync/extra_fields.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/record_columns.hpp"
#include "sync/sync_support.hpp"

namespace marlowick {
namespace {

// A record of this many entries or fewer is not applied.
constexpr int32_t kFixedTaskKeys = 8;

// The named fields after the revision name: "SYNCTASK" writes them as sent, "ADDTASK" trims the
// name and the WBS code.
std::array<sync::Column, 7> taskColumns(bool trimNames) {
  return {{{"RevDes", field::kTaskName, trimNames},
           {"TaskSDate", field::kTaskStart, false},
           {"TaskEDate", field::kTaskFinish, false},
           {"TaskPriority", field::kTaskPriority, false},
           {"TaskType", field::kTaskType, false},
           {"TaskPntCpt", field::kTaskPercentComplete, false},
           {"TaskWBSCode", field::kTaskWbs, trimNames}}};
}

}  // namespace

bool MSProjSyncTaskList(const std::string&, const Variant& value) {
  return routine("MSProjSyncTaskList", false, [&](bool& done) {
    done = sync::applyByName<Task>(value, MSProjCreateTaskDict, gTaskDict, MSProjSyncTask);
  });
}

// The revision name is not written: it is what found the task.
bool MSProjSyncTask(const Ref<Task>& task, const Variant& record) {
  return routine("MSProjSyncTask", false, [&](bool& applied) {
    Ref<HostDictionary> r = hostDictionary(record);
    const int32_t count = r->Count();
    if (count <= kFixedTaskKeys) {
      sync::noteShortRecord(count, kFixedTaskKeys, "a task record");
      return;
    }
    sync::writeColumns<Task>(task, *r, taskColumns(false));
    sync::writeExtraFields(task, *r, pjTask);
    applied = true;
  });
}

bool MSProjAddTaskList(const std::string&, const Variant& value) {
  return routine("MSProjAddTaskList", false, [&](bool& done) {
    done = sync::applyAtAnchors<Task>(value, MSProjCreateTaskDict, gTaskDict, MSProjAddTask);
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
    const int32_t count = r->Count();
    if (count <= kFixedTaskKeys) {  // a new task keeps only its name
      sync::noteShortRecord(
          count, kFixedTaskKeys,
          created ? "a task record (the new task has only its name)" : "a task record");
      return;
    }
    const sync::Column revisionColumn[] = {{"RevName", gTaskRevField, true}};
    sync::writeColumns<Task>(task, *r, revisionColumn);
    // Entered under the name it now carries, so the records after it find it; a row left
    // unnamed is not entered, as the lookup enters none.
    if (created && gTaskDict && !revName.empty()) gTaskDict->setItem(revName, Variant(task));
    sync::writeColumns<Task>(task, *r, taskColumns(true));
    sync::writeExtraFields(task, *r, pjTask);
    applied = true;
  });
}

}  // namespace marlowick
