#include "msproject/document_lookup.hpp"

#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/connection.hpp"

namespace marlowick {
namespace {

std::string summaryName(const Ref<Project>& project) {
  return project->ProjectSummaryTask()->Name();
}

}  // namespace

Ref<Project> MSProjGetActiveDocument() {
  return routine("MSProjGetActiveDocument", Ref<Project>(), [](Ref<Project>& result) {
    Ref<Project> active = gMSProjApp->ActiveProject();
    Trace(TraceInfo, "Get Current Document");
    result = active;
  });
}

Ref<Project> MSProjGetDocumentFromId(const std::string& id) {
  return routine("MSProjGetDocumentFromId", Ref<Project>(), [&id](Ref<Project>& result) {
    Ref<Project> active = MSProjGetActiveDocument();
    const std::string wanted = upper(id);
    // Both sides are evaluated, as the application's Or does: the summary task is read even for
    // "ROOT", so a missing active project fails here with 91.
    const bool isRoot = wanted == "ROOT";
    const bool isActive = upper(summaryName(active)) == wanted;
    if (isRoot || isActive) {
      result = active;
      return;
    }
    std::shared_ptr<Dictionary> family = std::make_shared<Dictionary>();
    MSProjProcessAllSubOcc(active, family);
    const std::string wantedTrimmed = upper(trim(id));
    for (const auto& [key, value] : *family) {
      Ref<Project> candidate = value.as<Project>();
      if (upper(trim(summaryName(candidate))) == wantedTrimmed) {
        result = candidate;
        return;
      }
    }
    Trace(TraceInfo, "MSProjGetDocumentFromId : No document found from the ID");
    if (HasError()) LogError();
  });
}

namespace {

// The walk of one project at the given level (the starting project's walk is level 1).
void processAllSubOcc(const Ref<Project>& project, Dictionary& family, int level) {
  routine("MSProjProcessAllSubOcc", [&project, &family, level] {
    for (const Ref<Subproject>& entry : project->GetSubprojects()->Items()) {
      Ref<Project> source = entry->SourceProject();
      const std::string key = trim(summaryName(source));
      // Both conditions are evaluated, as the application's And does.
      const bool known = family.exists(key);
      const bool hasSubprojects = source->GetSubprojects()->Count() > 0;
      if (!known && hasSubprojects) {
        // Each level holds a frame of the thread's stack: the level that would go past the
        // limit fails instead, and the levels above go on as after any failed walk.
        if (level >= kFamilyDepthLimit) throw AutomationError(err::OutOfStackSpace);
        processAllSubOcc(source, family, level + 1);
      }
      if (!family.exists(key)) {
        Trace(TraceInfo, "Adding... Key: " + upper(key));
        family.add(key, Variant(source));
      }
    }
  });
}

}  // namespace

void MSProjProcessAllSubOcc(const Ref<Project>& project, std::shared_ptr<Dictionary>& family) {
  if (!family) family = std::make_shared<Dictionary>();
  processAllSubOcc(project, *family, 1);
}

std::string MSProjGetCurrentID() {
  return routine("MSProjGetCurrentID", std::string(), [](std::string& result) { result = "ROOT"; });
}

bool IsIdFilePath(const std::string& id) {
  return routine("IsIdFilePath", false, [&id](bool& result) {
    const std::string u = upper(id);
    result = u.find(".MPD") != std::string::npos || u.find(".MPP") != std::string::npos;
  });
}

Ref<Project> MSProjGetDocFromPath(const std::string& path) {
  return routine("MSProjGetDocFromPath", Ref<Project>(), [&path](Ref<Project>& result) {
    const std::string wanted = upper(path);
    for (const Ref<Project>& project : gMSProjApp->GetProjects()->Items()) {
      if (upper(project->FullName()) == wanted) {
        result = project;
        return;
      }
      if (project->GetSubprojects()->Count() <= 0) continue;
      for (const Ref<Subproject>& entry : project->GetSubprojects()->Items()) {
        Ref<Project> source = entry->SourceProject();
        if (upper(source->FullName()) == wanted) {
          result = source;
          break;
        }
      }
    }
  });
}

}  // namespace marlowick
