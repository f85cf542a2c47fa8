// Task to task relations in the outline view: each summary task over its outline children, level
// by level below the top-level tasks.
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/error_state.hpp"
#include "diagnostics/routine.hpp"
#include "export/document_family.hpp"
#include "export/new_collection.hpp"
#include "export/task_relations.hpp"
#include "msproject/revision_fields.hpp"

namespace marlowick {
namespace {

// An expansion that fails has logged its failure and returned; the walk goes on with the other
// expansions, each of which clears the error state on entry. The first failure is kept so that
// the walk still ends with it: the host must not take a walk with missing relations for a
// complete one.
class OutlineWalk {
 public:
  explicit OutlineWalk(Ref<Collection>& result) : result_(result) {}

  void expand(const Ref<Task>& task, std::shared_ptr<Dictionary>& pending) {
    MSProjAddChildrenByLevel(task, result_, pending);
    if (HasError() && !failure_) failure_ = recordedError();
  }

  // Expands the pending entries first added, first expanded, until none is left; an expansion
  // appends the summary tasks among the children to the same dictionary.
  void expandPending(std::shared_ptr<Dictionary>& pending) {
    while (pending && pending->count() > 0) {
      const auto& [key, item] = *pending->begin();
      const std::string name = key;
      expand(item.as<Task>(), pending);
      pending->remove(name);
    }
  }

  // One project's walk. Its summary task is never a parent here: the top-level tasks are listed
  // by the project to task relations.
  void walk(const Ref<Project>& project) {
    auto firstLevel = std::make_shared<Dictionary>();
    for (const Ref<Task>& child : project->ProjectSummaryTask()->OutlineChildren()->Items()) {
      expand(child, firstLevel);
    }
    auto work = std::make_shared<Dictionary>();
    for (const auto& [key, item] : *firstLevel) {
      expand(item.as<Task>(), work);
      if (work->exists(key)) work->remove(key);
    }
    expandPending(work);
  }

  void endWithFirstFailure() const {
    if (failure_) throw *failure_;
  }

 private:
  Ref<Collection>& result_;
  std::optional<AutomationError> failure_;
};

}  // namespace

Ref<Collection> MSProjGetWBSTaskToTaskRel(const std::string& docId) {
  return routine("MSProjGetWBSTaskToTaskRel", newCollection(), [&](Ref<Collection>& result) {
    auto family = exportFamily(docId);
    if (!family) return;
    OutlineWalk walk(result);
    for (const Ref<Project>& project : *family) walk.walk(project);
    walk.endWithFirstFailure();
  });
}

void MSProjAddChildrenByLevel(const Ref<Task>& task, Ref<Collection>& result,
                              std::shared_ptr<Dictionary>& pending) {
  routine("MSProjAddChildrenByLevel", [&] {
    std::vector<Ref<Task>> children = task->OutlineChildren()->Items();
    if (children.empty()) return;
    // Children owned by another project are the rows of an inserted project below the task that
    // stands for it; that project lists them in its own walk.
    const std::string parentOwner = family::ownershipKey(task->Parent()->Name());
    for (const Ref<Task>& child : children) {
      if (!family::ownedBy(child, parentOwner)) continue;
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
