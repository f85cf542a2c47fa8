#include "export/document_family.hpp"

#include "diagnostics/error_state.hpp"
#include "msproject/document_lookup.hpp"

namespace marlowick {

std::optional<std::vector<Ref<Project>>> exportFamily(const std::string& docId) {
  Ref<Project> document = MSProjGetDocumentFromId(docId);
  if (HasError()) {
    LogError();
    return std::nullopt;
  }
  std::vector<Ref<Project>> projects = family::projectsOf(document);
  // The walk has logged its failure and left the family short of projects. Exporting what it
  // gathered would pass an incomplete document for a whole one, and a later ClearError (the
  // requested fields) or routine would wipe the error: the export ends with the failure instead.
  if (HasError()) throw recordedError();
  return projects;
}

}  // namespace marlowick
