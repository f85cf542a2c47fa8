// Project to task relations, in the dependency view (first tasks only) and the outline view (every
// top-level task), and the relations from a task that stands for an inserted project to it.
#include <string>

#include "diagnostics/routine.hpp"
#include "export/document_family.hpp"
#include "export/new_collection.hpp"
#include "export/task_relations.hpp"
#include "msproject/revision_fields.hpp"
#include "msproject/rows.hpp"

namespace marlowick {
namespace {

constexpr int16_t kProjectToTask = 0;
constexpr int16_t kTaskToSubproject = 1;

// First pass: the project's top-level tasks, those with no predecessor only when firstOnly. The
// outline-parent test keeps the rows of inserted projects out, so no ownership test is made.
void appendTopLevelTasks(Collection& result, const Ref<Project>& project, bool firstOnly) {
  const std::string summaryName = project->ProjectSummaryTask()->Name();
  for (const Ref<Task>& task : nonBlankRows(project->GetTasks())) {
    // Both conditions are evaluated, as the application's And does.
    const bool topLevel = task->OutlineParent()->Name() == summaryName;
    const bool first = !firstOnly || task->PredecessorTasks()->Count() == 0;
    if (!topLevel || !first) continue;
    Ref<Collection> relation = newCollection();
    relation->add(Variant(task->Parent()->ProjectSummaryTask()->Name()));
    relation->add(Variant(task->GetField(gTaskRevField)));
    relation->add(Variant::integer(kProjectToTask));
    result.add(Variant(relation));
  }
}

// Second pass: each task standing for an inserted project points to the document of the first
// subproject entry whose project name occurs in the task's file name. Without one the relation
// holds the revision name and the kind only.
void appendInsertedProjects(Collection& result, const Ref<Project>& project) {
  for (const Ref<Task>& task : nonBlankRows(project->GetTasks())) {
    const std::string file = task->Subproject();
    if (file.empty()) continue;
    Ref<Collection> relation = newCollection();
    relation->add(Variant(task->GetField(gTaskRevField)));
    for (const Ref<Subproject>& entry : project->GetSubprojects()->Items()) {
      Ref<Project> source = entry->SourceProject();
      if (file.find(source->Name()) != std::string::npos) {
        relation->add(Variant(source->ProjectSummaryTask()->Name()));
        break;
      }
    }
    relation->add(Variant::integer(kTaskToSubproject));
    result.add(Variant(relation));
  }
}

Ref<Collection> projectToTaskRelations(const char* label, const std::string& docId,
                                       bool firstOnly) {
  return routine(label, newCollection(), [&](Ref<Collection>& result) {
    auto family = exportFamily(docId);
    if (!family) return;
    for (const Ref<Project>& project : *family) {
      appendTopLevelTasks(*result, project, firstOnly);
      appendInsertedProjects(*result, project);
    }
  });
}

}  // namespace

Ref<Collection> MSProjGetProjToTaskRel(const std::string& docId) {
  return projectToTaskRelations("MSProjGetProjToTaskRel", docId, true);
}

Ref<Collection> MSProjGetWBSProjToTaskRel(const std::string& docId) {
  return projectToTaskRelations("MSProjGetWBSProjToTaskRel", docId, false);
}

}  // namespace marlowick
