#pragma once
// The world format (docs/world-format.md) read into a State and written back, and the PROJECT
// objects that project XML documents are read into and written from.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/model/state.hpp"

namespace marlowick::sim {

// A world (null: no application running). Relative "file" paths are taken from baseDir ("" for
// the working directory). Throws std::invalid_argument naming the place of a fault. The lists
// given are those the world's text left out of its value (input/json_text.hpp).
std::shared_ptr<State> readWorld(const nlohmann::json& world, const std::string& baseDir,
                                 const std::vector<std::string_view>* lists = nullptr);
// Whether a world's text leaves the list at that place in the text: a project's tasks.
bool leftInWorldText(const std::vector<std::optional<std::string_view>>& place);
nlohmann::json writeWorld(const State& state);
// The same as text, as writeWorld's tree dumped with an indent of two (invalid UTF-8 replaced)
// and a line feed, put out piece by piece without a tree of the whole world.
void writeWorldText(const State& state, const std::function<void(std::string_view)>& put);

// A document read from a project XML file, added to the loaded projects. Its inserted projects
// are the loaded ones of that file name, else read from their files when they can be (without a
// window); links to other projects are dropped. Throws AutomationError for a document the
// application cannot take. The source is the project XML document it was read from, if any.
std::shared_ptr<ProjectData> addDocument(State& state, const nlohmann::json& project, bool window,
                                         std::shared_ptr<const xml::Document> source = nullptr);
// The document of a file, read and added as addDocument adds it (with the file's name and path):
// a project XML file straight into rows, one of the application's own format through its PROJECT
// object. Throws AutomationError for a file the application cannot take.
std::shared_ptr<ProjectData> loadDocumentFile(State& state, const std::string& path, bool window);
// The PROJECT object of a project; for a file, field ids are decimal texts, links to other
// projects are left out and the application's field titles are included.
nlohmann::json projectToJson(const State& state, const ProjectData& project, bool forFile);
// The parts of that object, for writers that take a project row by row: the project's values
// without its rows ("tasks", "resources"), one task row with its links and assignments, a task's
// assignments alone and one resource row.
nlohmann::json projectHead(const State& state, const ProjectData& project, bool forFile);
nlohmann::json taskJson(const State& state, const TaskRow& row, bool forFile);
nlohmann::json assignmentsJson(const TaskRow& row);
nlohmann::json resourceJson(const ResourceRow& row, bool forFile);

}  // namespace marlowick::sim
