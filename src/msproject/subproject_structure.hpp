#pragma once
// A master project and its subprojects, seen by the host as an assembly and its components.
// Components are named by the summary-task names of their projects (the document IDs). Every
// routine runs in the routine frame; a failure is logged, recorded, and the routine returns what
// its result held (False, the collection filled so far).
#include <memory>
#include <string>

#include "common/collection.hpp"
#include "common/dictionary.hpp"
#include "common/vb_bool.hpp"

namespace marlowick {

// Fills the dictionary (created when null) with the trimmed summary-task names of the document's
// subprojects, as key and value, each name once: every first-level entry, followed at once,
// when deep is set (any non-zero value), by the subprojects beneath it in the family walk's
// order (deepest first). Each addition writes "Adding... Key: " and the name upper-cased
// (untrimmed for a first-level entry). True when the dictionary holds an entry afterwards. A
// document not found, or one without subprojects, is no failure: a TraceInfo line and False.
bool MSProjGetAllEntityLevels(const std::string& id, VbBool deep,
                              std::shared_ptr<Dictionary>& levels);

// The trimmed summary-task names of the document's first-level subproject entries, in the order
// of its subprojects collection, a name inserted twice listed twice ("Adding File to Collection: "
// and the untrimmed name at TraceInfo for each). Empty for a document not found or without
// subprojects.
Ref<Collection> MSProjGetFirstLevelEntities(const std::string& id);

// Inserts the file into the active project as a subproject, through the application library's
// global object (gMSProjGlobal, created on first use and kept).
bool MSProjAddAssyComponent(const std::string& fileName);

// Selects nothing: reads the active project and returns True, the ID unused (a failure to read the
// active project stays in the error state).
bool MSProjSelectAssyComponent(const std::string& id);

// Gives the project of the old ID a new name (its own name, not its summary-task name). The
// options are not used. An old ID not found fails with 91.
bool MSProjReplaceAssyComponent(const std::string& oldId, const std::string& newName, bool options);

}  // namespace marlowick
