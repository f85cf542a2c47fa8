/*
 * Gathers the projects of a document family and tells whether a row belongs to the project being
 * walked, by comparing the names of owner and project.
 */
#include "msproject/family_walk.hpp"

#include <memory>

#include "common/dictionary.hpp"
#include "common/text.hpp"
#include "msproject/document_lookup.hpp"

namespace marlowick::family {
namespace {

bool sameProjectName(const Ref<Project>& owner, const Ref<Project>& walked) {
  return ownershipKey(owner->Name()) == ownershipKey(walked->Name());
}

}  // namespace

std::vector<Ref<Project>> projectsOf(const Ref<Project>& document, bool withSubprojects) {
  auto family = std::make_shared<Dictionary>();
  // Added before the walk so that the document comes first. The walk skips names already present,
  // so a subproject under this same key is left out.
  family->add(document->ProjectSummaryTask()->Name(), Variant(document));
  if (withSubprojects) MSProjProcessAllSubOcc(document, family);
  std::vector<Ref<Project>> projects;
  for (const auto& [key, value] : *family) projects.push_back(value.as<Project>());
  return projects;
}

// For example, " Plan a " and "PLAN A" give the same key.
std::string ownershipKey(std::string_view projectName) { return upper(trim(projectName)); }

bool owns(const Ref<Project>& walked, const Ref<Task>& task) {
  return sameProjectName(task->Parent(), walked);
}

bool owns(const Ref<Project>& walked, const Ref<Resource>& resource) {
  return sameProjectName(resource->Parent(), walked);
}

}  // namespace marlowick::family
