#include "export/assignment_relations.hpp"

#include <vector>

#include "common/convert.hpp"
#include "diagnostics/routine.hpp"
#include "export/document_family.hpp"
#include "export/duration_amount.hpp"
#include "export/new_collection.hpp"
#include "msproject/revision_fields.hpp"

namespace marlowick {
namespace {

// The first of the task's resources with the assignment's resource unique ID; null when none is.
Ref<Resource> assignedResource(const std::vector<Ref<Resource>>& resources, int32_t uniqueId) {
  for (const Ref<Resource>& resource : resources) {
    if (resource->UniqueID() == uniqueId) return resource;
  }
  return nullptr;
}

// One relation per assignment: task, resource, then work and delay as amounts with their units.
// A resource missing from the task's resources fails with 91 on its revision name.
void appendAssignmentsOf(Collection& result, const Ref<Task>& task) {
  std::vector<Ref<Assignment>> assignments = task->GetAssignments()->Items();
  if (assignments.empty()) return;
  const std::vector<Ref<Resource>> resources = task->GetResources()->Items();
  for (const Ref<Assignment>& assignment : assignments) {
    Ref<Resource> resource = assignedResource(resources, assignment->ResourceUniqueID());
    Ref<Collection> relation = newCollection();
    relation->add(Variant(task->GetField(gTaskRevField)));
    relation->add(Variant(resource->GetField(gResRevField)));
    appendDurationAmount(*relation, assignment->Work(), TextAmount::Double);
    // The delay is tested as text, the work as the application reports it.
    appendDurationAmount(*relation, Variant(CStr(assignment->Delay())), TextAmount::Double);
    result.add(Variant(relation));
  }
}

}  // namespace

Ref<Collection> MSProjGetTaskToResRel(const std::string& docId, VbBool selectedOnly) {
  return routine("MSProjGetTaskToResRel", newCollection(), [&](Ref<Collection>& result) {
    forEachExportedTask(docId, selectedOnly,
                        [&](const Ref<Task>& task) { appendAssignmentsOf(*result, task); });
  });
}

}  // namespace marlowick
