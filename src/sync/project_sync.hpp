#pragma once
// "SYNCPROJ": host project records written into the projects of a document's family, found by
// their document IDs (summary-task names, trimmed, letter case counting).
#include <string>

#include "common/variant.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// value: a dictionary from document ID to project record. True once the document was found and
// every entry gone through, an empty dictionary included.
bool MSProjSyncProjList(const std::string& docId, const Variant& value);
// True when the record (more than 4 entries) was applied. Its "RevName" renames the summary
// task, and with it the project's document ID.
bool MSProjSyncProject(const Ref<Project>& project, const Variant& record);

}  // namespace marlowick
