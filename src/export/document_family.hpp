#pragma once
// What every whole-document export walks: the document a document ID names and the projects of
// its family, and the ownership test that gives each row to exactly one of them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msproject/automation.hpp"

namespace marlowick {

// The projects of the document's family in key order: the document itself under its summary-task
// name as read, then what MSProjProcessAllSubOcc adds. When the lookup records an error it is
// logged and nothing is returned. A lookup that finds nothing records no error; the summary task
// of the missing project is then read, and that read fails with 91 in the caller's frame. A
// failure while gathering the subprojects is raised again in the caller's frame.
std::optional<std::vector<Ref<Project>>> exportFamily(const std::string& docId);

// The form in which owner names are compared: trimmed, upper-cased.
std::string ownershipKey(std::string_view projectName);

// A row belongs to the walked project when its owner's name matches the walked project's key.
template <class Row>
bool ownedBy(const Ref<Row>& row, const std::string& walkedKey) {
  return ownershipKey(row->Parent()->Name()) == walkedKey;
}

}  // namespace marlowick
