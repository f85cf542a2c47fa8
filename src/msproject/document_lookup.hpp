#pragma once
// Document IDs and how they are resolved against the documents the running application has open.
//
// A document ID is "ROOT" (compared with the upper-cased ID, so any letter case but no surrounding
// spaces) for the active project, or else the name of a project's summary task. The active project
// matches its summary-task name upper-cased, untrimmed; a subproject matches its summary-task name
// trimmed and upper-cased. Only the active project and the subprojects reachable from it are ever
// found; every lookup walks the live documents and caches nothing.
//
// Every routine runs in the routine frame (diagnostics/routine.hpp): a failure is logged and
// recorded, and the routine returns what its result held (null, False, "").
#include <memory>
#include <string>

#include "common/dictionary.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// The application's active project ("Get Current Document" at TraceInfo); null, with the failure
// recorded, without an application object or an open project.
Ref<Project> MSProjGetActiveDocument();

// The project a document ID names, or null. A miss writes
// "MSProjGetDocumentFromId : No document found from the ID" at TraceInfo and records no error of
// its own.
Ref<Project> MSProjGetDocumentFromId(const std::string& id);

// The document family below a project: every subproject reachable from it, keyed by its
// summary-task name trimmed (letter case kept), deepest first, each name once (the first project
// reached under it wins). The starting project itself is not added. Each addition writes
// "Adding... Key: " and the upper-cased key at TraceInfo. The dictionary is created when null.
//
// Each project holding subprojects is walked in a routine frame of its own, nested in the walk
// of the project that holds it; the starting project's walk is level 1. A walk at level
// kFamilyDepthLimit that meets a subproject with subprojects of its own fails with 28 "Out of
// stack space" instead of going deeper, in its own frame: that walk logs the failure and ends,
// and the walks above it go on as after any failed walk (the subproject itself is still added).
inline constexpr int kFamilyDepthLimit = 1000;
void MSProjProcessAllSubOcc(const Ref<Project>& project, std::shared_ptr<Dictionary>& family);

// The ID of the current document: always "ROOT".
std::string MSProjGetCurrentID();

// True when the upper-cased ID holds ".MPD" or ".MPP" anywhere.
bool IsIdFilePath(const std::string& id);

// The open project whose full file name equals the path (letter case ignored, no trimming), or a
// first-level subproject of an open project with that file; null when none. A direct match ends
// the walk; a later match of either kind replaces an earlier subproject match.
Ref<Project> MSProjGetDocFromPath(const std::string& path);

}  // namespace marlowick
