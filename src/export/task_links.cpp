// Task to task relations in the dependency view: one relation per task link.
#include <string>
#include <vector>

#include "common/dictionary.hpp"
#include "diagnostics/routine.hpp"
#include "export/document_family.hpp"
#include "export/duration_amount.hpp"
#include "export/new_collection.hpp"
#include "export/task_relations.hpp"
#include "msproject/revision_fields.hpp"

namespace marlowick {
namespace {

// A task link as the host reads it: the two revision names, the type and the lag.
Ref<Collection> linkRelation(const Variant& from, const Variant& to,
                             const Ref<TaskDependency>& link) {
  Ref<Collection> relation = newCollection();
  for (const Variant& element : {from, to, Variant(link->Type())}) relation->add(element);
  appendDurationAmount(*relation, link->Lag(), TextAmount::Long);
  return relation;
}

// A link is in the dependency collections of both its tasks; the seen-links dictionary, keyed by
// the two revision names, lets it out once, where it was first reached.
void appendLinksOf(Collection& result, Dictionary& seen, const Ref<Task>& task) {
  for (const Ref<TaskDependency>& link : task->GetTaskDependencies()->Items()) {
    const Variant from(link->From()->GetField(gTaskRevField));
    const Variant to(link->To()->GetField(gTaskRevField));
    const std::string key = from.asString() + "," + to.asString();
    if (seen.exists(key)) continue;
    result.add(Variant(linkRelation(from, to, link)));
    seen.add(key, Variant(key));
  }
}

}  // namespace

Ref<Collection> MSProjGetTaskToTaskRel(const std::string& docId, VbBool selectedOnly) {
  return routine("MSProjGetTaskToTaskRel", newCollection(), [&](Ref<Collection>& result) {
    Dictionary seen;
    forEachExportedTask(docId, selectedOnly,
                        [&](const Ref<Task>& task) { appendLinksOf(*result, seen, task); });
  });
}

}  // namespace marlowick
