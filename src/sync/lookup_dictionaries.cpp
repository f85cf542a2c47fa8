// The lookup dictionaries are always built from the active project's family, whatever document
// the command named: revision names are unique across everything the user has open under it.
#include "sync/lookup_dictionaries.hpp"

#include <memory>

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
void addEntry(Dictionary& dict, const std::string& key, Variant row) {
  if (!ignoringErrors([&] { dict.add(key, std::move(row)); })) {
    LogError();
    clearPendingError();
  }
}

// Fills dict from the active project's family; rowsOf(project) gives a project's rows and
// keyOf(row) the row's key.
template <class RowsOf, class KeyOf>
void buildFromActiveFamily(Dictionary& dict, RowsOf rowsOf, KeyOf keyOf) {
  Ref<Project> active = MSProjGetActiveDocument();
  if (HasError()) {
    LogError();
    return;
  }
  for (const Ref<Project>& project : family::projectsOf(active)) {
    for (const auto& row : rowsOf(project)) {
      if (family::owns(project, row)) addEntry(dict, keyOf(row), Variant(row));
    }
  }
}

}  // namespace

void MSProjCreateTaskDict() {
  routine("MSProjCreateTaskDict", [] {
    buildFromActiveFamily(
        emptied(gTaskDict), [](const Ref<Project>& p) { return p->GetTasks()->Items(); },
        [](const Ref<Task>& task) { return trim(task->GetField(gTaskRevField)); });
  });
}

// Resource names are keyed exactly as read, blanks included.
void MSProjCreateResDict() {
  routine("MSProjCreateResDict", [] {
    buildFromActiveFamily(
        emptied(gResDict), [](const Ref<Project>& p) { return p->GetResources()->Items(); },
        [](const Ref<Resource>& resource) { return resource->GetField(gResRevField); });
  });
}

}  // namespace marlowick
