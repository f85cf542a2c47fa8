#pragma once
// "SYNCTASK" and "ADDTASK": host task records written into the tasks of the active project's
// family, found by revision name through gTaskDict, whatever document the command names.
#include <string>

#include "common/variant.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// value: a dictionary from task revision name to task record. True when it had an entry and every
// entry was gone through. A record that failed is reported when the list ends (sync_support.hpp).
bool MSProjSyncTaskList(const std::string& docId, const Variant& value);
// True when the record (more than 8 entries) was applied; a null task fails on the first write.
bool MSProjSyncTask(const Ref<Task>& task, const Variant& record);

// value: a dictionary whose keys are any text, "^$&&$^", then the anchor's revision name or
// nothing. A key without the separator ends the list.
bool MSProjAddTaskList(const std::string& docId, const Variant& value);
// Updates the task that carries the record's "RevName", or creates one at the anchor's place (at
// the end of the active project without an anchor). A created task joins gTaskDict, so a later
// record with the same name updates it.
bool MSProjAddTask(const Ref<Task>& anchor, const Variant& record);

}  // namespace marlowick
