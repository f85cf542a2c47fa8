#pragma once
// Task-resource relations ("RELTASK2RES", "RELSELECTEDTASK2RES"): one relation per assignment,
// with its work and delay as amounts with their unit codes.
#include <string>

#include "common/collection.hpp"
#include "common/vb_bool.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

Ref<Collection> MSProjGetTaskToResRel(const std::string& docId, VbBool selectedOnly);

}  // namespace marlowick
