#pragma once
// What every whole-document export walks: the projects of the family a document ID names. The
// ownership test that gives each row to exactly one of them is family::ownedBy
// (msproject/family_walk.hpp).
#include <optional>
#include <string>
#include <vector>

#include "common/vb_bool.hpp"
#include "msproject/automation.hpp"
#include "msproject/connection.hpp"
#include "msproject/family_walk.hpp"
#include "msproject/rows.hpp"

namespace marlowick {

// The projects of the document's family in key order: the document itself under its summary-task
// name as read, then what MSProjProcessAllSubOcc adds. When the lookup records an error it is
// logged and nothing is returned. A lookup that finds nothing records no error; the summary task
// of the missing project is then read, and that read fails with 91 in the caller's frame. A
// failure while gathering the subprojects is raised again in the caller's frame.
std::optional<std::vector<Ref<Project>>> exportFamily(const std::string& docId);

// Each task a task export covers, in order: with selectedOnly the tasks of the active selection
// (from any project), otherwise every task of the document's family under the project that owns
// it; none when the family lookup failed. Blank rows are passed over.
template <class Visit>
void forEachExportedTask(const std::string& docId, VbBool selectedOnly, Visit&& visit) {
  if (selectedOnly.isTrue()) {
    for (const Ref<Task>& task : nonBlankRows(gMSProjApp->ActiveSelection()->GetTasks())) {
      visit(task);
    }
    return;
  }
  auto family = exportFamily(docId);
  if (!family) return;
  for (const Ref<Project>& project : *family) {
    const std::string walked = family::ownershipKey(project->Name());
    for (const Ref<Task>& task : nonBlankRows(project->GetTasks())) {
      if (family::ownedBy(task, walked)) visit(task);
    }
  }
}

}  // namespace marlowick
