// Document links. Each routine builds its result collection before anything else, so a failure
// anywhere hands the host the items gathered up to that point.
#include "msproject/document_links.hpp"

#include <memory>

#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/connection.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/family_walk.hpp"
#include "msproject/revision_fields.hpp"
#include "msproject/rows.hpp"

namespace marlowick {
namespace {

constexpr int32_t kHyperlinkField = 188743897;         // 0x0B4000D9
constexpr int32_t kHyperlinkAddressField = 188743898;  // 0x0B4000DA

// The projects of the family a document ID names; none when the lookup failed (logged here). A
// miss is no failure of the lookup: the family walk then fails on the missing project.
bool familyOf(const std::string& docId, std::vector<Ref<Project>>& projects) {
  Ref<Project> document = MSProjGetDocumentFromId(docId);
  if (HasError()) {
    LogError();
    return false;
  }
  projects = family::projectsOf(document);
  return true;
}

// Revision name, hyperlink revision name, hyperlink address.
Ref<Collection> taskLinkRecord(const Ref<Task>& task) {
  auto record = std::make_shared<Collection>();
  record->add(Variant(task->GetField(gTaskRevField)));
  record->add(Variant(task->GetField(gTaskLinkRevField)));
  record->add(Variant(task->GetField(kHyperlinkAddressField)));
  return record;
}

// The first custom document property named "DocName" in any letter case; Nothing when the
// project has none, so that reading its value fails with 91.
Ref<DocumentProperty> docNameProperty(const Ref<Project>& project) {
  static const std::string wanted = upper("DocName");
  for (const Ref<DocumentProperty>& property : project->CustomDocumentProperties()->Items()) {
    if (upper(property->Name()) == wanted) return property;
  }
  return Ref<DocumentProperty>();
}

}  // namespace

Variant MSProjGetExternalDocPaths(const std::string& docId) {
  auto paths = std::make_shared<Collection>();
  routine("MSProjGetExternalDocPaths", [&] {
    std::vector<Ref<Project>> projects;
    if (!familyOf(docId, projects)) return;
    for (const Ref<Project>& project : projects) {
      for (const Ref<Task>& task : nonBlankRows(project->GetTasks())) {
        // Both conditions are evaluated, as the application's And does.
        const bool linked = !task->GetField(kHyperlinkField).empty();
        const bool owned = family::owns(project, task);
        if (linked && owned) paths->add(Variant(task->GetField(kHyperlinkAddressField)));
      }
    }
  });
  return Variant(paths);
}

Ref<Collection> MSProjGetProjDocLinks(const std::string& docId) {
  return routine("MSProjGetProjDocLinks", Ref<Collection>(std::make_shared<Collection>()),
                 [&docId](Ref<Collection>& links) {
                   std::vector<Ref<Project>> projects;
                   if (!familyOf(docId, projects)) return;
                   for (const Ref<Project>& project : projects) {
                     auto record = std::make_shared<Collection>();
                     record->add(Variant(project->ProjectSummaryTask()->Name()));
                     record->add(docNameProperty(project)->Value());
                     links->add(Variant(record));
                   }
                 });
}

Ref<Collection> MSProjGetTaskDocLinks(const std::string& docId, VbBool selectedOnly) {
  return routine(
      "MSProjGetTaskDocLinks", Ref<Collection>(std::make_shared<Collection>()),
      [&](Ref<Collection>& links) {
        if (selectedOnly.isTrue()) {
          // Any project's selected tasks, in selection order: the ID is not looked up.
          for (const Ref<Task>& task : nonBlankRows(gMSProjApp->ActiveSelection()->GetTasks())) {
            if (task->Hyperlink().empty()) continue;
            links->add(Variant(taskLinkRecord(task)));
          }
          return;
        }
        std::vector<Ref<Project>> projects;
        if (!familyOf(docId, projects)) return;
        for (const Ref<Project>& project : projects) {
          for (const Ref<Task>& task : nonBlankRows(project->GetTasks())) {
            const bool linked = !task->Hyperlink().empty();
            const bool owned = family::owns(project, task);
            if (linked && owned) links->add(Variant(taskLinkRecord(task)));
          }
        }
      });
}

}  // namespace marlowick
