#include "export/document_family.hpp"

#include <memory>

#include "common/dictionary.hpp"
#include "common/globals.hpp"
#include "common/text.hpp"
#include "diagnostics/error_state.hpp"
#include "msproject/document_lookup.hpp"

namespace marlowick {

std::optional<std::vector<Ref<Project>>> exportFamily(const std::string& docId) {
  Ref<Project> document = MSProjGetDocumentFromId(docId);
  if (HasError()) {
    LogError();
    return std::nullopt;
  }
  auto family = std::make_shared<Dictionary>();
  family->add(document->ProjectSummaryTask()->Name(), Variant(document));
  MSProjProcessAllSubOcc(document, family);
  // The walk has logged its failure and left the family short of projects. Exporting what it
  // gathered would pass an incomplete document for a whole one, and a later ClearError (the
  // requested fields) or routine would wipe the error: the export ends with the failure instead.
  if (HasError()) throw AutomationError(gErrNumber, gErrDescription);
  std::vector<Ref<Project>> projects;
  for (const auto& [key, value] : *family) projects.push_back(value.as<Project>());
  return projects;
}

std::string ownershipKey(std::string_view projectName) { return upper(trim(projectName)); }

}  // namespace marlowick
