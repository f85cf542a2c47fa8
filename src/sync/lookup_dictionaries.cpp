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
#include "msproject/rows.hpp"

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
void addEntry(Dictionary& dict, const std::string& key, Variant row) {
  if (!ignoringErrors([&] { dict.add(key, std::move(row)); })) {
    LogError();
    clearPendingError();
  }
}

// Fills dict from the active project's family; rowsOf(project) gives a project's rows, blank ones
// passed over, and keyOf(row) the row's key. Returns whether the whole family was walked.
template <class RowsOf, class KeyOf>
bool buildFromActiveFamily(Dictionary& dict, RowsOf rowsOf, KeyOf keyOf) {
  Ref<Project> active = MSProjGetActiveDocument();
  if (HasError()) {
    LogError();
    return false;
  }
  const std::vector<Ref<Project>> projects = family::projectsOf(active);
  const bool allProjects = !HasError();
  for (const Ref<Project>& project : projects) {
    for (const auto& row : rowsOf(project)) {
      if (family::owns(project, row)) addEntry(dict, keyOf(row), Variant(row));
    }
  }
  return allProjects;
}

}  // namespace

bool MSProjCreateTaskDict() {
  return routine("MSProjCreateTaskDict", false, [](bool& whole) {
    whole = buildFromActiveFamily(
        emptied(gTaskDict), [](const Ref<Project>& p) { return nonBlankRows(p->GetTasks()); },
        [](const Ref<Task>& task) { return trim(task->GetField(gTaskRevField)); });
  });
}

// Resource names are keyed exactly as read, blanks included.
bool MSProjCreateResDict() {
  return routine("MSProjCreateResDict", false, [](bool& whole) {
    whole = buildFromActiveFamily(
        emptied(gResDict), [](const Ref<Project>& p) { return nonBlankRows(p->GetResources()); },
        [](const Ref<Resource>& resource) { return resource->GetField(gResRevField); });
  });
}

}  // namespace marlowick
