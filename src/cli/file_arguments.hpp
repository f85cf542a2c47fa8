#pragma once
// File names in a script. Every relative file name a script hands the component is taken from
// one folder: the script's own (the working directory for calls read from standard input), as
// the script's "application" is. The host passes the component the absolute name, so that the
// component and the application see the file the script means wherever marlowick runs from.
#include <filesystem>

#include "cli/script.hpp"

namespace marlowick::cli {

// The folder relative names of calls are taken from: the script's folder, made absolute ("" is
// the working directory).
std::filesystem::path callFolder(const std::filesystem::path& scriptFolder);

// Rewrites the call's relative file-name arguments as absolute, normalised names under folder:
// the file of Open, Close and AssemblyComponent, the new name of SaveAs and SavePlotFile, the
// value of the attribute SAVEAS and the path asked about by FILELOADED (Ttype -1). A name
// with a root or a drive, an empty one, and one holding a NUL character are passed on as given.
void resolveFileArguments(Call& call, const std::filesystem::path& folder);

}  // namespace marlowick::cli
