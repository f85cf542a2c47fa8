#pragma once
// "SYNCTBOM" and "SYNCRBOM": host dependencies and assignments written into the schedule, each
// named by a relation key (task revision name, "^$&&$^", the other name) and laid out as the
// relations "RELTASK2TASK" and "RELTASK2RES" give them. A relation that exists is updated, one
// that does not is created.
#include <string>

#include "common/variant.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// value: a dictionary from relation key to dependency array (upper bound 4: predecessor, successor
// revision name, type, lag amount, lag unit code). Only the key's first part is read: the
// predecessor. True when it had an entry and every entry was gone through.
bool MSProjSyncTBOMList(const std::string& docId, const Variant& value);
// True when the array had upper bound 4 and was applied.
bool MSProjSyncTBOM(const Ref<Task>& predecessor, const Variant& dependency);

// value: a dictionary from relation key to assignment array (upper bound 5: task, resource
// revision name, amount A, its unit code, amount B, its unit code).
bool MSProjSyncRBOMList(const std::string& docId, const Variant& value);
// True when the array had upper bound 5 and was applied. Rebuilds gResDict first, every time.
bool MSProjSyncRBOM(const Ref<Task>& task, const Variant& assignment);

}  // namespace marlowick
