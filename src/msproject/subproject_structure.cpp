/*
 * Lists the subprojects of a master project by name, inserts files into the active project and
 * renames a project by its ID. Both listing routines begin with assemblyOf, which resolves the ID
 * to subproject entries, and then read each name from the summary task of the entry's source
 * project. Inserting needs a readable active project and goes through gMSProjGlobal, which is
 * created when it is still Nothing and reused afterwards.
 */
#include "msproject/subproject_structure.hpp"

#include "common/text.hpp"
#include "diagnostics/refusal.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/connection.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/platform.hpp"

namespace marlowick {
namespace {

std::string summaryName(const Ref<Project>& project) {
  return project->ProjectSummaryTask()->Name();
}

// The subproject entries of the document the ID names, after the line "Start Scan From
// Assembly"; null, after the routine's own line for the case, when the ID names no document or
// the document holds no subprojects.
Ref<Subprojects> assemblyOf(const std::string& id, const char* noDocument,
                            const char* noSubprojects) {
  Ref<Project> doc = MSProjGetDocumentFromId(id);
  // Both early exits return Nothing, so a caller needs a single test; the message passed in tells
  // the two cases apart in the trace.
  if (doc.isNothing()) {
    Trace(TraceInfo, noDocument);
    return Ref<Subprojects>();
  }
  Ref<Subprojects> entries = doc->GetSubprojects();
  if (entries->Count() == 0) {
    Trace(TraceInfo, noSubprojects);
    return Ref<Subprojects>();
  }
  Trace(TraceInfo, "Start Scan From Assembly");
  return entries;
}

void addLevel(Dictionary& levels, const std::string& key, const std::string& shown) {
  // A name met again, at the first level or below, is neither added nor traced: two entries named
  // "Phase 1" give one key.
  if (levels.exists(key)) return;
  Trace(TraceInfo, "Adding... Key: " + upper(shown));
  levels.add(key, Variant(key));
}

}  // namespace

bool MSProjGetAllEntityLevels(const std::string& id, VbBool deep,
                              std::shared_ptr<Dictionary>& levels) {
  // The dictionary is made before the routine frame starts, so the caller holds one even when the
  // body fails.
  if (!levels) levels = std::make_shared<Dictionary>();
  Dictionary& out = *levels;
  return routine("MSProjGetAllEntityLevels", false, [&id, deep, &out](bool& result) {
    Ref<Subprojects> entries =
        assemblyOf(id, "MSProjGetAllEntityLevels : No project found from the ID",
                   "MSProjGetAllEntityLevels : Project is not an Assembly");
    if (entries.isNothing()) return;
    for (const Ref<Subproject>& entry : entries->Items()) {
      Ref<Project> source = entry->SourceProject();
      const std::string name = summaryName(source);
      addLevel(out, trim(name), name);
      // Both conditions are evaluated, as the application's And does.
      const bool hasSubprojects = source->GetSubprojects()->Count() > 0;
      if (hasSubprojects && deep.isNonZero()) {
        // The walk fills a dictionary of its own, so that its keys still pass through addLevel for
        // the duplicate check and the trace line; the projects stored with them are not used.
        std::shared_ptr<Dictionary> below = std::make_shared<Dictionary>();
        MSProjProcessAllSubOcc(source, below);
        for (const auto& [key, project] : *below) addLevel(out, key, key);
      }
    }
    // Counts the whole dictionary: entries the caller passed in also make this True once the scan
    // has run.
    result = out.count() > 0;
  });
}

Ref<Collection> MSProjGetFirstLevelEntities(const std::string& id) {
  // Created up front so that an early return hands back an empty collection, not Nothing.
  Ref<Collection> empty(std::make_shared<Collection>());
  return routine("MSProjGetFirstLevelEntities", empty, [&id](Ref<Collection>& result) {
    Ref<Subprojects> entries =
        assemblyOf(id, "MSProjGetFirstLevelEntities : No document found from the ID",
                   "MSProjGetFirstLevelEntities : Document doesnt have subprojects");
    if (entries.isNothing()) return;
    for (const Ref<Subproject>& entry : entries->Items()) {
      const std::string name = summaryName(entry->SourceProject());
      Trace(TraceInfo, "Adding File to Collection: " + name);
      result->add(Variant(trim(name)));
    }
  });
}

bool MSProjAddAssyComponent(const std::string& fileName) {
  return routine("MSProjAddAssyComponent", false, [&fileName](bool& result) {
    // The returned project is not used; the call is made for the error state it leaves, which
    // stops the insert when the active project cannot be read.
    MSProjGetActiveDocument();
    if (HasError()) {
      LogError();
      return;
    }
    if (gMSProjGlobal.isNothing()) gMSProjGlobal = platform().CreateGlobal();
    // The file name goes by reference, as the insert takes it.
    std::string inserted = fileName;
    describingRefusal(
        [&] { gMSProjGlobal->ConsolidateProjects(inserted, Variant(false), Variant(true)); },
        [&] { return "inserting \"" + fileName + "\" into the active project was refused"; });
    result = true;
  });
}

bool MSProjSelectAssyComponent(const std::string&) {
  return routine("MSProjSelectAssyComponent", false, [](bool& result) {
    MSProjGetActiveDocument();
    result = true;
  });
}

bool MSProjReplaceAssyComponent(const std::string& oldId, const std::string& newName, bool) {
  return routine("MSProjReplaceAssyComponent", false, [&](bool& result) {
    Ref<Project> doc = MSProjGetDocumentFromId(oldId);
    // The summary-task name is left alone, so the project's document ID is still oldId afterwards.
    doc->SetName(newName);
    result = true;
  });
}

}  // namespace marlowick
