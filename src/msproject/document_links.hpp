#pragma once
// Document links: the external files a document's tasks link to, and the links of the project
// and of its tasks to documents ("EXTERNALDOCS", "LINKPROJ2DOC", "LINKTASK2DOC",
// "LINKSELECTEDTASK2DOC").
#include <string>

#include "common/collection.hpp"
#include "common/variant.hpp"
#include "common/vb_bool.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// A Variant holding the collection of paths.
Variant MSProjGetExternalDocPaths(const std::string& docId);
Ref<Collection> MSProjGetProjDocLinks(const std::string& docId);
Ref<Collection> MSProjGetTaskDocLinks(const std::string& docId, VbBool selectedOnly);

}  // namespace marlowick
