/*
 * Turns projects, tasks and resources into dictionaries for the host. Each public routine resolves
 * the requested names to field ids once, walks the active selection or the document's family, and
 * has one append function build a record per row. Those functions fill in the fixed keys and
 * finish through appendRecord. The rows come from the family walk, so a failed family lookup
 * yields an empty collection.
 */
#include "export/records.hpp"

#include <memory>

#include "diagnostics/routine.hpp"
#include "export/document_family.hpp"
#include "export/new_collection.hpp"
#include "export/requested_fields.hpp"
#include "msproject/connection.hpp"
#include "msproject/field_ids.hpp"
#include "msproject/revision_fields.hpp"
#include "msproject/rows.hpp"

namespace marlowick {
namespace {

// The requested fields follow the fixed keys; a record joins the result only once complete.
template <class Row>
void appendRecord(Collection& result, const std::shared_ptr<Dictionary>& record, const Row& row,
                  const Dictionary& fields) {
  // The ids must belong to the row's own field family: pjTask for tasks and summary tasks,
  // pjResource for resources. With args "PM_TASKS", "Text1", "Text1" the map holds Text1 once, so
  // one key is added here.
  for (const auto& [name, id] : fields) record->add(name, Variant(row->GetField(id.asLong())));
  result.add(Variant(record));
}

void appendProjectRecord(Collection& result, const Ref<Project>& project,
                         const Dictionary& fields) {
  Ref<Task> summary = project->ProjectSummaryTask();
  auto record = std::make_shared<Dictionary>();
  // The project to task relations name a project by this same summary-task name, so the two must
  // change together.
  record->add("RevName", Variant(summary->Name()));
  record->add("RevDes", Variant(summary->Notes()));
  record->add("ProjSDate", project->ProjectStart());
  record->add("ProjEDate", project->ProjectFinish());
  record->add("ProjPriority", summary->Priority());
  appendRecord(result, record, summary, fields);
}

void appendTaskRecord(Collection& result, const Ref<Task>& task, const Dictionary& fields) {
  auto record = std::make_shared<Dictionary>();
  // The task relations identify their tasks by this same field; reading another one here would
  // leave relations that match no record.
  record->add("RevName", Variant(task->GetField(gTaskRevField)));
  record->add("RevDes", Variant(task->GetField(field::kTaskName)));
  // Dates and priority are passed on as the properties return them, while the GetField values
  // below are text.
  record->add("TaskSDate", task->Start());
  record->add("TaskEDate", task->Finish());
  record->add("TaskPriority", task->Priority());
  record->add("TaskType", Variant(task->GetField(field::kTaskType)));
  record->add("TaskStatus", Variant(task->GetField(field::kTaskStatus)));
  record->add("TaskPntCpt", Variant(task->GetField(field::kTaskPercentComplete)));
  record->add("TaskWBSCode", Variant(task->GetField(field::kTaskWbs)));
  appendRecord(result, record, task, fields);
}

void appendResourceRecord(Collection& result, const Ref<Resource>& resource,
                          const Dictionary& fields) {
  auto record = std::make_shared<Dictionary>();
  record->add("RevName", Variant(resource->GetField(gResRevField)));
  record->add("RevDes", Variant(resource->GetField(field::kResourceName)));
  record->add("EMail", Variant(resource->GetField(field::kResourceEmail)));
  appendRecord(result, record, resource, fields);
}

}  // namespace

Ref<Collection> MSProjGetProjRef(const std::string& docId, const std::vector<std::string>& args) {
  return routine("MSProjGetProjRef", newCollection(), [&](Ref<Collection>& result) {
    auto family = exportFamily(docId);
    if (!family) return;
    // Project records read their fields from the summary task, hence the task family. This runs
    // after the lookup check because it ends with ClearError, which would wipe the error a failed
    // lookup has recorded.
    const Dictionary fields = requestedFields(args, pjTask);
    for (const Ref<Project>& project : *family) appendProjectRecord(*result, project, fields);
  });
}

Ref<Collection> MSProjGetTaskRef(const std::string& docId, const std::vector<std::string>& args,
                                 VbBool selectedOnly) {
  return routine("MSProjGetTaskRef", newCollection(), [&](Ref<Collection>& result) {
    // Resolved before the walk, so that its closing ClearError cannot erase an error recorded by
    // the family lookup.
    const Dictionary fields = requestedFields(args, pjTask);
    forEachExportedTask(docId, selectedOnly,
                        [&](const Ref<Task>& task) { appendTaskRecord(*result, task, fields); });
  });
}

Ref<Collection> MSProjGetResRef(const std::string& docId, const std::vector<std::string>& args,
                                VbBool selectedOnly) {
  // The classification code is the resource type: only work resources (0) are exported.
  return routine("MSProjGetResRef", newCollection(), [&](Ref<Collection>& result) {
    const Dictionary fields = requestedFields(args, pjResource);
    if (selectedOnly.isTrue()) {
      // The selection may span projects, so neither docId nor an ownership test plays a part here.
      for (const Ref<Resource>& resource :
           nonBlankRows(gMSProjApp->ActiveSelection()->GetResources())) {
        if (resource->Type() == 0) appendResourceRecord(*result, resource, fields);
      }
      return;
    }
    auto family = exportFamily(docId);
    if (!family) return;
    for (const Ref<Project>& project : *family) {
      // Computed once per project and compared with each row's owner, so that a resource reached
      // through several projects of the family is exported once.
      const std::string walked = family::ownershipKey(project->Name());
      for (const Ref<Resource>& resource : nonBlankRows(project->GetResources())) {
        // Both tests are made, as the application's And evaluates both sides.
        const bool owned = family::ownedBy(resource, walked);
        const bool work = resource->Type() == 0;
        if (owned && work) appendResourceRecord(*result, resource, fields);
      }
    }
  });
}

}  // namespace marlowick
