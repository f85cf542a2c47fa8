#pragma once
// Walking a document family row by row: the projects in family order, and the ownership test
// that takes each row only under the project that owns it. A master's task collection also lists
// the rows of its inserted projects; the test keeps them for their own project's turn.
#include <string>
#include <string_view>
#include <vector>

#include "msproject/automation.hpp"

namespace marlowick::family {

// The document's project first, under its summary-task name as read, then the projects
// MSProjProcessAllSubOcc adds (only when withSubprojects). A failure of that walk is left in the
// error state, and the projects reached so far are returned.
std::vector<Ref<Project>> projectsOf(const Ref<Project>& document, bool withSubprojects = true);

// The form in which owner names are compared: trimmed, upper-cased.
std::string ownershipKey(std::string_view projectName);

// The row's owner's name, in that form, is walkedKey: the walked project's name in that form,
// read once for the walk.
template <class Row>
bool ownedBy(const Ref<Row>& row, const std::string& walkedKey) {
  return ownershipKey(row->Parent()->Name()) == walkedKey;
}

// The owner's name and the walked project's name, both trimmed and upper-cased, are equal; the
// walked project's name is read each time.
bool owns(const Ref<Project>& walked, const Ref<Task>& task);
bool owns(const Ref<Project>& walked, const Ref<Resource>& resource);

}  // namespace marlowick::family
