/*
 * Opens, closes and saves projects through the calling thread's application object, which must
 * already be held, since nothing here connects. Saving resolves a document ID through the lookup
 * routines, while closing scans the open projects by full file name. The Boolean routines set
 * their result to True last, so a failure on the way returns False.
 */
#include "msproject/document_files.hpp"

#include "diagnostics/routine.hpp"
#include "msproject/connection.hpp"
#include "msproject/document_lookup.hpp"

namespace marlowick {

Ref<Project> MSProjOpenDocument(const std::string& fileName, bool flag) {
  return routine("MSProjOpenDocument", Ref<Project>(), [&](Ref<Project>& result) {
    gMSProjApp->FileOpen(fileName);
    // Set before the flag is applied, so a failure in SetVisible still returns the opened project.
    result = gMSProjApp->GetProjects()->Item(Variant(fileName));
    gMSProjApp->SetVisible(flag);
  });
}

bool MSProjCloseDocument(const std::string& fullName) {
  return routine("MSProjCloseDocument", false, [&fullName](bool& result) {
    Ref<Project> active = MSProjGetActiveDocument();
    // The lookup handles its own failure and returns null, so this test ends the routine before
    // active is used.
    if (HasError()) {
      LogError();
      return;
    }
    Ref<Project> closing;
    for (const Ref<Project>& project : gMSProjApp->GetProjects()->Items()) {
      if (project->FullName() == fullName) {
        closing = project;
        break;
      }
    }
    Trace(TraceInfo, "Closing File: " + fullName);
    // Only the active project can be closed: another is activated for its close, and the one
    // the user had active is given back afterwards.
    if (closing->Name() != active->Name()) {
      closing->Activate();
      gMSProjApp->FileClose(Variant(pjSave));
      active->Activate();
    } else {
      gMSProjApp->FileClose(Variant(pjSave));
    }
    result = true;
  });
}

bool MSProjSaveDocument(const std::string& id) {
  return routine("MSProjSaveDocument", false, [&id](bool& result) {
    Ref<Project> doc = MSProjGetDocumentFromId(id);
    if (HasError()) {
      LogError();
      return;
    }
    // An ID that matches nothing records no error and passes the test above; reading the name of
    // the null project then fails, and the result stays False.
    const std::string fullName = doc->FullName();
    Trace(TraceInfo, "Save Document: " + fullName);
    doc->SaveAs(fullName, Variant(int32_t{0}), Variant(false));
    result = true;
  });
}

bool MSProjSavePlotFile(const std::string& id, const std::string& target, const std::string&,
                        int32_t, int32_t, double) {
  return routine("MSProjSavePlotFile", false, [&](bool& result) {
    Ref<Project> doc = MSProjGetDocumentFromId(id);
    if (HasError()) {
      LogError();
      return;
    }
    doc->SaveAs(target, Variant(int32_t{-1}), Variant());
    result = true;
  });
}

bool MSProjRedraw() {
  return routine("MSProjRedraw", false, [](bool& result) { result = true; });
}

}  // namespace marlowick
