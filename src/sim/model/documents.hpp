#pragma once
// Project documents on disk (project XML, whatever the extension): opening, saving, inserting a
// file into a master project, and re-pointing an inserted project. Failures are AutomationErrors
// (the reader's and writer's, or the invalid-argument error).
#include <memory>
#include <string>

#include "sim/model/state.hpp"

namespace marlowick::sim {

// The name a document opened, saved or inserted under the path is held by: absolute (a relative
// path is taken from the working directory) and normalised ("a/./b/../c.xml" is "a/c.xml").
// Names holding a NUL character, which name no file, stay as they are.
std::string absoluteFileName(const std::string& path);

// FileOpen: the open project of that full file name is activated (given a window again when it
// was loaded only inside a master); otherwise the file is read and becomes the active project.
std::shared_ptr<ProjectData> openDocument(State& state, const std::string& path);
// SaveAs: writes the project; it then bears the full file name and its last part as name. With
// backup, a file already at the path is kept as path + ".bak".
void saveDocument(State& state, ProjectData& project, const std::string& path, bool backup);
// ConsolidateProjects: the file inserted at the end of the master (loaded without a window when
// no loaded project has that full file name).
void insertDocument(State& state, ProjectData& master, const std::string& path);
// Subproject.Path: the task stands for the project of that file from now on.
void repointInsertion(State& state, TaskRow& task, const std::string& path);

}  // namespace marlowick::sim
