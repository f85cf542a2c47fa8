#pragma once
// Task structure relations: project to task, task to task (dependencies), and the outline (WBS)
// forms. Each routine returns a new collection of relations (each relation a collection of plain
// values), as filled when a failure ended it.
#include <memory>
#include <string>

#include "common/collection.hpp"
#include "common/dictionary.hpp"
#include "common/vb_bool.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

Ref<Collection> MSProjGetProjToTaskRel(const std::string& docId);
Ref<Collection> MSProjGetTaskToTaskRel(const std::string& docId, VbBool selectedOnly);
Ref<Collection> MSProjGetWBSProjToTaskRel(const std::string& docId);
Ref<Collection> MSProjGetWBSTaskToTaskRel(const std::string& docId);
// Appends the outline relations below a task to result; pending may be null on entry.
void MSProjAddChildrenByLevel(const Ref<Task>& task, Ref<Collection>& result,
                              std::shared_ptr<Dictionary>& pending);

}  // namespace marlowick
