/*
 * Applies host records to the projects of one document's family. The list command maps each
 * project's trimmed summary-task name to the project, then hands every record whose key is in that
 * map to the single-project command. That one writes five named values, partly to the project and
 * partly to its summary task, and ends with the extra-field pass over the same record.
 */
#include "sync/project_sync.hpp"

#include <memory>

#include "common/convert.hpp"
#include "common/host_values.hpp"
#include "common/text.hpp"
#include "diagnostics/refusal.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/field_ids.hpp"
#include "sync/extra_fields.hpp"
#include "sync/sync_support.hpp"

namespace marlowick {
namespace {

std::string textOfItem(HostDictionary& record, const char* key) {
  return CStr(hostItem(record, key));
}

}  // namespace

bool MSProjSyncProjList(const std::string& docId, const Variant& value) {
  return routine("MSProjSyncProjList", false, [&](bool& done) {
    Ref<HostDictionary> records = hostDictionary(value);
    Ref<Project> document = MSProjGetDocumentFromId(docId);
    // Checked before the document is used: the next step already reads its summary task.
    if (HasError()) {
      LogError();
      return;
    }
    // Host keys must match these exactly: "ROOT" means nothing here.
    auto family = std::make_shared<Dictionary>();
    // The keys are taken before any record is applied, so a "RevName" that renames a project does
    // not change the key later entries find it by.
    family->add(trim(document->ProjectSummaryTask()->Name()), Variant(document));
    MSProjProcessAllSubOcc(document, family);
    sync::FirstFailure failure;
    failure.noteBuild(!HasError());
    // A key that names no project of the family is passed over.
    sync::applyEach(*records, failure, [&family](const Variant& key, const Variant& record) {
      const std::string id = CStr(key);
      Ref<Project> project = sync::rowNamed<Project>(family, id);
      if (!project && collectingPassedOver()) {
        notePassedOver("no project of the document's family has the document ID \"" + id + "\"");
      }
      // A key without a project yields true, as an applied record does.
      return !project || MSProjSyncProject(project, record);
    });
    done = true;
  });
}

// The summary task is fetched again for each of its fields.
bool MSProjSyncProject(const Ref<Project>& project, const Variant& record) {
  return routine("MSProjSyncProject", false, [&](bool& applied) {
    Ref<HostDictionary> r = hostDictionary(record);
    const int32_t count = r->Count();
    // Only the number of entries is tested, not which keys they are: 4 entries are turned away, 5
    // go on.
    if (count <= 4) {
      sync::noteShortRecord(count, 4, "a project record");
      return;
    }
    // Each field read as text, then written; a refusal names the key and the text.
    auto write = [&r](const char* key, auto&& set) {
      const std::string text = describingRefusal([&] { return textOfItem(*r, key); },
                                                 [&] {
                                                   return std::string(key) + " holds " +
                                                          shownValue(hostItem(*r, key)) +
                                                          ", which has no text";
                                                 });
      describingRefusal([&] { set(text); },
                        [&] { return std::string(key) + " \"" + text + "\" was refused"; });
    };
    // The order matters when a write is refused: with "ProjSDate" refused, the name and notes are
    // already written and nothing here restores them.
    write("RevName", [&](const std::string& text) {
      project->ProjectSummaryTask()->SetField(field::kTaskName, text);
    });
    write("RevDes", [&](const std::string& text) {
      project->ProjectSummaryTask()->SetField(field::kTaskNotes, text);
    });
    write("ProjSDate", [&](const std::string& text) { project->SetProjectStart(Variant(text)); });
    write("ProjEDate", [&](const std::string& text) { project->SetProjectFinish(Variant(text)); });
    write("ProjPriority", [&](const std::string& text) {
      project->ProjectSummaryTask()->SetField(field::kTaskPriority, text);
    });
    sync::writeExtraFields(project->ProjectSummaryTask(), *r, pjTask);
    // Reached only after all five writes; a short record returns earlier and leaves the result
    // false.
    applied = true;
  });
}

}  // namespace marlowick
