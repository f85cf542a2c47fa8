// The lookup dictionaries are always built from the active project's family, whatever document
// the command named: revision names are unique across everything the user has open under it.
#include "sync/lookup_dictionaries.hpp"

#include <memory>
#include <vector>

#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/family_walk.hpp"
#include "msproject/revision_fields.hpp"
#include "msproject/rows.hpp"

namespace marlowick {

thread_local std::shared_ptr<Dictionary> gTaskDict;
thread_local std::shared_ptr<Dictionary> gResDict;

namespace {

// The same dictionary object is emptied and refilled, never replaced.
Dictionary& emptied(std::shared_ptr<Dictionary>& dict) {
  if (!dict)
    dict = std::make_shared<Dictionary>();
  else
    dict->removeAll();
  return *dict;
}

// A name already taken is logged with the dictionary's duplicate-key error, its detail naming the
// name, and left to the first row that carries it. The build goes on, as ending it here would
// leave every later row out too; the commands that use the dictionary report the failure once they
// are done. rows says what the rows are ("tasks", "resources"). Returns whether the row was
// entered.
bool addEntry(Dictionary& dict, const std::string& key, Variant row, const char* rows) {
  bool added = false;
  if (!ignoringErrors([&] { added = dict.tryAdd(key, std::move(row)); })) {
    LogError();
    clearPendingError();
    return false;
  }
  if (added) return true;
  setPendingError(
      AutomationError(err::DuplicateKey, std::string(standardErrorText(err::DuplicateKey)),
                      std::string("two ") + rows + " carry the revision name \"" + key + "\""));
  LogError();
  clearPendingError();
  return false;
}

// Fills dict from the active project's family; rowsOf(project) gives a project's rows, blank ones
// passed over, and keyOf(row) the row's key. A row whose key is empty has no name yet: it is not
// entered, so any number of unnamed rows is no duplicate, and the empty name finds no row.
// Returns whether every named row was entered: the whole family walked, no name carried twice.
template <class RowsOf, class KeyOf>
bool buildFromActiveFamily(Dictionary& dict, const char* rows, RowsOf rowsOf, KeyOf keyOf) {
  Ref<Project> active = MSProjGetActiveDocument();
  if (HasError()) {
    LogError();
    return false;
  }
  const std::vector<Ref<Project>> projects = family::projectsOf(active);
  bool everyRow = !HasError();
  for (const Ref<Project>& project : projects) {
    for (const auto& row : rowsOf(project)) {
      if (!family::owns(project, row)) continue;
      const std::string key = keyOf(row);
      if (!key.empty() && !addEntry(dict, key, Variant(row), rows)) everyRow = false;
    }
  }
  return everyRow;
}

}  // namespace

bool MSProjCreateTaskDict() {
  return routine("MSProjCreateTaskDict", false, [](bool& everyRow) {
    everyRow = buildFromActiveFamily(
        emptied(gTaskDict), "tasks",
        [](const Ref<Project>& p) { return nonBlankRows(p->GetTasks()); },
        [](const Ref<Task>& task) { return trim(task->GetField(gTaskRevField)); });
  });
}

// Resource names are keyed exactly as read, blanks included.
bool MSProjCreateResDict() {
  return routine("MSProjCreateResDict", false, [](bool& everyRow) {
    everyRow = buildFromActiveFamily(
        emptied(gResDict), "resources",
        [](const Ref<Project>& p) { return nonBlankRows(p->GetResources()); },
        [](const Ref<Resource>& resource) { return resource->GetField(gResRevField); });
  });
}

}  // namespace marlowick
