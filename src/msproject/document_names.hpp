#pragma once
// What the host asks of a document by its ID: its file name, its extension, its component name.
// Each routine runs in the routine frame; a failure is logged, recorded, and "" (or the result so
// far) returned.
#include <string>

namespace marlowick {

// The document's full file name, or "" (a lookup that failed, or a miss, which fails with 91).
std::string MSProjGetFileName(const std::string& id);

// The last three characters of the document's full file name (the whole name when shorter), or
// "mpp" when the first of them is a "c" in either case. A miss fails with 91 and yields "".
std::string MSProjGetExtension(const std::string& id);

// The active project's name; for a numeric ID other than "ROOT", the name of the project that ID
// names (the active project's name stays the result when that lookup fails).
std::string MSProjGetComponentName(const std::string& id);

}  // namespace marlowick
