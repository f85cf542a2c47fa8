#include "export/document_family.hpp"

#include <memory>

#include "common/dictionary.hpp"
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
  std::vector<Ref<Project>> projects;
  for (const auto& [key, value] : *family) projects.push_back(value.as<Project>());
  return projects;
}

std::string ownershipKey(std::string_view projectName) { return upper(trim(projectName)); }

}  // namespace marlowick
