#pragma once
// Project, task and resource records, as the host reads them with "PM_PROJECT", "PM_TASKS",
// "PM_RESOURCES" and their "PM_SELECTED..." forms. Each record is a Dictionary with fixed keys
// ("RevName", "RevDes", "TaskSDate", ...) followed by the requested fields; each routine returns
// a new collection of records, as filled when a failure ended it.
//
// args: the query text split at "," (element 0 the keyword, not read here; elements 1 and up the
// requested field names, used exactly as split). selectedOnly: only exactly True selects the
// application's active selection; any other value means the whole document family.
#include <string>
#include <vector>

#include "common/collection.hpp"
#include "common/vb_bool.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

Ref<Collection> MSProjGetProjRef(const std::string& docId, const std::vector<std::string>& args);
Ref<Collection> MSProjGetTaskRef(const std::string& docId, const std::vector<std::string>& args,
                                 VbBool selectedOnly);
Ref<Collection> MSProjGetResRef(const std::string& docId, const std::vector<std::string>& args,
                                VbBool selectedOnly);

}  // namespace marlowick
