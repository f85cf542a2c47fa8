#pragma once
// What every whole-document export walks: the projects of the family a document ID names. The
// ownership test that gives each row to exactly one of them is family::ownedBy
// (msproject/family_walk.hpp).
#include <optional>
#include <string>
#include <vector>

#include "msproject/automation.hpp"
#include "msproject/family_walk.hpp"

namespace marlowick {

// The projects of the document's family in key order: the document itself under its summary-task
// name as read, then what MSProjProcessAllSubOcc adds. When the lookup records an error it is
// logged and nothing is returned. A lookup that finds nothing records no error; the summary task
// of the missing project is then read, and that read fails with 91 in the caller's frame. A
// failure while gathering the subprojects is raised again in the caller's frame.
std::optional<std::vector<Ref<Project>>> exportFamily(const std::string& docId);

}  // namespace marlowick
