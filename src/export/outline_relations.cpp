// Task to task relations in the outline view: each summary task over its outline children, level
// by level below the top-level tasks.
#include <memory>
#include <optional>
#include <string>

#include "common/globals.hpp"
#include "diagnostics/routine.hpp"
#include "export/document_family.hpp"
#include "export/new_collection.hpp"
#include "export/task_relations.hpp"

namespace marlowick {
namespace {

// Expands the pending entries first added, first expanded, until none is left; an expansion
// appends the summary tasks among the children to the same dictionary.
void expandPending(Ref<Collection>& result, std::shared_ptr<Dictionary>& pending) {
  while (pending && pending->count() > 0) {
    const auto& [key, item] = *pending->begin();
    const std::string name = key;
    MSProjAddChildrenByLevel(item.as<Task>(), result, pending);
    pending->remove(name);
  }
}

// One project's walk. Its summary task is never a parent here: the top-level tasks are listed
// by the project to task relations.
void appendOutlineOf(Ref<Collection>& result, const Ref<Project>& project) {
  auto firstLevel = std::make_shared<Dictionary>();
  for (const Ref<Task>& child : project->ProjectSummaryTask()->OutlineChildren()->Items()) {
    MSProjAddChildrenByLevel(child, result, firstLevel);
  }
  auto work = std::make_shared<Dictionary>();
  for (const auto& [key, item] : *firstLevel) {
    MSProjAddChildrenByLevel(item.as<Task>(), result, work);
    if (work->exists(key)) work->remove(key);
  }
  expandPending(result, work);
}

}  // namespace

Ref<Collection> MSProjGetWBSTaskToTaskRel(const std::string& docId) {
  return routine("MSProjGetWBSTaskToTaskRel", newCollection(), [&](Ref<Collection>& result) {
    auto family = exportFamily(docId);
    if (!family) return;
    for (const Ref<Project>& project : *family) appendOutlineOf(result, project);
  });
}

void MSProjAddChildrenByLevel(const Ref<Task>& task, Ref<Collection>& result,
                              std::shared_ptr<Dictionary>& pending) {
  routine("MSProjAddChildrenByLevel", [&] {
    std::vector<Ref<Task>> children = task->OutlineChildren()->Items();
    if (children.empty()) return;
    // Children owned by another project are the rows of an inserted project below the task that
    // stands for it; that project lists them in its own walk.
    const std::string parentOwner = ownershipKey(task->Parent()->Name());
    for (const Ref<Task>& child : children) {
      if (!ownedBy(child, parentOwner)) continue;
      Ref<Collection> relation = newCollection();
      relation->add(Variant(task->GetField(gTaskRevField)));
      const std::string childName = child->GetField(gTaskRevField);
      relation->add(Variant(childName));
      result->add(Variant(relation));
      if (child->OutlineChildren()->Count() > 0) {
        if (!pending) pending = std::make_shared<Dictionary>();
        pending->add(childName, Variant(child));
      }
    }
  });
}

}  // namespace marlowick
