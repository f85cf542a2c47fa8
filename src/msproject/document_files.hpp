#pragma once
// Opening, closing and saving project files in the running application. Documents are found by
// their document ID (msproject/document_lookup.hpp), or, for closing, by their full file name.
// Every routine runs in the routine frame: a failure is logged, recorded, and the routine returns
// False (or null).
#include <string>

#include "common/vb_bool.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// Opens the file and returns the project the projects collection lists under that same name;
// then sets the application's Boolean setting made after an open to the flag.
Ref<Project> MSProjOpenDocument(const std::string& fileName, bool flag);

// Closes the open project whose full file name equals the name exactly (letter case counts),
// through the active-project close with the argument 1; the project active before is active again
// afterwards. "Closing File: " and the name go to TraceInfo first; a name no open project has
// fails there with 91.
bool MSProjCloseDocument(const std::string& fullName);

// Saves the document under its own full file name ("Save Document: " and the name at TraceInfo).
bool MSProjSaveDocument(const std::string& id);

// Saves the document under a new path, keeping its summary-task name (its document ID). A
// subproject of the active master is then re-pointed: the master's entry takes the new path and
// the master's task standing for it keeps its name. A file already at the new path is replaced,
// never lost: it is copied aside first and the copy moved back when the save fails
// (msproject/save_as_document.cpp). The backup flag reaches the save only when the path changes
// and the document was saved before.
bool MSProjSaveAsDocument(const std::string& id, const std::string& newPath, bool backup);

// Saves the document under the target file name with the save's positional form (name, -1); the
// plot kind, format, orientation and scale are accepted and not used.
bool MSProjSavePlotFile(const std::string& id, const std::string& target, const std::string& kind,
                        int32_t format, int32_t orientation, double scale);

// Does nothing: True.
bool MSProjRedraw();

}  // namespace marlowick
