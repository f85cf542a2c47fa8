// The lookup dictionaries are always built from the active project's family, whatever document
// the command named: revision names are unique across everything the user has open under it.
#include "sync/lookup_dictionaries.hpp"

#include <memory>
#include <vector>

#include "common/globals.hpp"
#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/family_walk.hpp"

namespace marlowick {
namespace {

// The same dictionary object is emptied and refilled, never replaced.
Dictionary& emptied(std::shared_ptr<Dictionary>& dict) {
  if (!dict)
    dict = std::make_shared<Dictionary>();
  else
    dict->removeAll();
  return *dict;
}

// A name already taken (most often "", shared by every row still unnamed) is logged with the
// dictionary's duplicate-key error and left to the first row that carries it. The build goes
// on: ending it here would leave every later row out, and the commands that use the dictionary
// would skip those rows once the next routine had cleared the error.
// The error's detail names the key and the dictionary (lookup: "gTaskDict").
void addEntry(Dictionary& dict, const std::string& key, Variant row, const char* lookup) {
  if (!ignoringErrors([&] { dict.add(key, std::move(row)); })) {
    if (pendingError()) {
      AutomationError error = *pendingError();
      error.setDetail(std::string(lookup) + " already holds the revision name \"" + key +
                      "\" (a row before this one in the active project's family carries it)");
      setPendingError(error);
    }
    LogError();
    clearPendingError();
  }
}

// Fills dict from the active project's family; rowsOf(project) gives a project's rows and
// keyOf(row) the row's key. Returns whether the whole family was walked.
template <class RowsOf, class KeyOf>
bool buildFromActiveFamily(Dictionary& dict, const char* lookup, RowsOf rowsOf, KeyOf keyOf) {
  Ref<Project> active = MSProjGetActiveDocument();
  if (HasError()) {
    LogError();
    return false;
  }
  const std::vector<Ref<Project>> projects = family::projectsOf(active);
  const bool allProjects = !HasError();
  for (const Ref<Project>& project : projects) {
    for (const auto& row : rowsOf(project)) {
      if (family::owns(project, row)) addEntry(dict, keyOf(row), Variant(row), lookup);
    }
  }
  return allProjects;
}

}  // namespace

bool MSProjCreateTaskDict() {
  return routine("MSProjCreateTaskDict", false, [](bool& whole) {
    whole = buildFromActiveFamily(
        emptied(gTaskDict), "gTaskDict",
        [](const Ref<Project>& p) { return p->GetTasks()->Items(); },
        [](const Ref<Task>& task) { return trim(task->GetField(gTaskRevField)); });
  });
}

// Resource names are keyed exactly as read, blanks included.
bool MSProjCreateResDict() {
  return routine("MSProjCreateResDict", false, [](bool& whole) {
    whole = buildFromActiveFamily(
        emptied(gResDict), "gResDict",
        [](const Ref<Project>& p) { return p->GetResources()->Items(); },
        [](const Ref<Resource>& resource) { return resource->GetField(gResRevField); });
  });
}

}  // namespace marlowick
