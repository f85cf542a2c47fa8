#include "sim/model/documents.hpp"

#include <algorithm>
#include <filesystem>

#include "common/text.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/formats/world_json.hpp"
#include "sim/model/errors.hpp"

namespace marlowick::sim {
namespace {

constexpr int32_t kFileError = 1004;

// The loaded project of the file, whatever name each was reached by ("plan.xml" and
// "/home/me/plan.xml" from /home/me are one file).
std::shared_ptr<ProjectData> loadedFile(const State& state, const std::string& path) {
  const std::string key = upper(absoluteFileName(path));
  for (const auto& p : state.projects) {
    if (!p->fullName.empty() && upper(absoluteFileName(p->fullName)) == key) return p;
  }
  return nullptr;
}

std::string lastPart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The loaded project of the file, or the file read as a project without a window.
std::shared_ptr<ProjectData> loadInner(State& state, const std::string& path, bool byName,
                                       bool& added) {
  added = false;
  if (auto p = byName ? state.findProject(path, false) : loadedFile(state, path)) return p;
  auto p = loadDocumentFile(state, path, false);
  p->fullName = absoluteFileName(path);
  added = true;
  return p;
}

}  // namespace

std::string absoluteFileName(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return path;
  const std::filesystem::path given(path);
  // A name from the root of no drive ("\\plans\\a.mpp" on Windows) is kept as given.
  if (given.has_root_directory() && !given.is_absolute()) return path;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(given, ec);
  return ec ? path : full.lexically_normal().string();
}

std::shared_ptr<ProjectData> openDocument(State& state, const std::string& path) {
  if (auto p = loadedFile(state, path)) {
    if (!p->window) {
      p->window = true;
      std::erase(state.projects, p);
      state.projects.push_back(p);
    }
    state.active = p;
    return p;
  }
  auto p = loadDocumentFile(state, path, true);
  p->fullName = absoluteFileName(path);
  state.active = p;
  state.collect();
  return p;
}

void saveDocument(State& state, ProjectData& project, const std::string& path, bool backup) {
  if (path.empty()) invalidArgument();
  if (backup && state.disk->isFile(path) && !state.disk->copyOver(path, path + ".bak")) {
    throw AutomationError(kFileError, "cannot keep a backup of " + path);
  }
  if (isXmlFileName(path)) {
    // The rows go straight into the document, with no PROJECT object of the whole project.
    nlohmann::json head = projectHead(state, project, true);
    nameForFile(head, path);
    writeXmlDocumentFile(path, *state.disk, [&] { return projectXmlText(state, project, head); });
  } else {
    writeDocumentFile(projectToJson(state, project, true), project.source.get(), path, *state.disk);
  }
  project.fullName = absoluteFileName(path);
  project.name = lastPart(path);
}

void insertDocument(State& state, ProjectData& master, const std::string& path) {
  bool added = false;
  auto inserted = loadInner(state, path, false, added);
  if (!State::canInsert(master, *inserted)) {
    if (added) state.discard(inserted);
    invalidArgument();
  }
  state.insertProject(master, *inserted, path);
  state.collect();
}

void repointInsertion(State& state, TaskRow& task, const std::string& path) {
  bool added = false;
  auto inserted = loadInner(state, path, true, added);
  if (!State::canInsert(*task.project, *inserted)) {
    if (added) state.discard(inserted);
    invalidArgument();
  }
  task.subproject = path;
  task.inserted = inserted.get();
  state.collect();
}

}  // namespace marlowick::sim
