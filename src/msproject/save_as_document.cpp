// Saving a document under a new path. Step by step:
//   1. look the document up          2. remember its summary-task name (its document ID)
//   3. "Save As Document: " line     4. a file system object of its own
//   5. a file at the new path (another path than the current one) is copied aside
//   6. save under the new path       7. the summary-task name put back
//   8. a subproject of the active master: the master's entry re-pointed to the new path
// A file at the new path is copied aside rather than deleted before the save: when the save
// fails, the copy is moved back and the user's file is exactly as it was; only after a good save
// is the copy deleted. The file itself stays at its path until the save replaces it, so a host
// that dies in the middle of the save (killed, or its machine switched off) still finds the old
// file there, never no file.
#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/connection.hpp"
#include "msproject/document_files.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/file_system.hpp"
#include "msproject/rows.hpp"

namespace marlowick {
namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A file that stands at the new path until the save has replaced it.
class SetAside {
 public:
  SetAside(FileSystem& fso, const std::string& path) : fso_(fso), path_(path) {}

  // Copies the file under a temporary name in its own folder. A read-only file is refused as
  // deleting it without force would be: it stays as it is.
  void copyAside() {
    if (fso_.GetAttributes(path_) & fsReadOnly) throw AutomationError(err::PermissionDenied);
    const std::string aside = folderOf(path_) + fso_.GetTempName();
    fso_.CopyFile(path_, aside);
    aside_ = aside;
  }
  // After a failed save: whatever the save left at the path gives way to the file set aside.
  void moveBack() {
    if (aside_.empty()) return;
    if (fso_.FileExists(path_)) fso_.DeleteFile(path_, true);
    fso_.MoveFile(aside_, path_);
  }
  // After a good save.
  void discard() {
    if (!aside_.empty()) fso_.DeleteFile(aside_, false);
  }

 private:
  FileSystem& fso_;
  const std::string& path_;
  std::string aside_;
};

// The master's task that stands for the entry (its subproject file is the entry's path); null
// when none does.
Ref<Task> taskStandingFor(const Ref<Project>& master, const std::string& entryPath) {
  for (const Ref<Task>& task : nonBlankRows(master->GetTasks())) {
    if (task->Subproject() == entryPath) return task;
  }
  return Ref<Task>();
}

// The saved project is a subproject of the active master: the master's entry for it takes the
// new path, and the master's task standing for it keeps the name it had.
void repointMaster(const Ref<Project>& master, const std::string& summary,
                   const std::string& newPath) {
  Ref<Subproject> entry;
  for (const Ref<Subproject>& candidate : master->GetSubprojects()->Items()) {
    if (candidate->SourceProject()->ProjectSummaryTask()->Name() == summary) {
      entry = candidate;
      break;
    }
  }
  if (entry.isNothing()) return;
  Ref<Task> standing = taskStandingFor(master, entry->Path());
  const std::string taskName = standing.isNothing() ? std::string() : standing->Name();
  gMSProjApp->FileOpen(newPath);
  entry->SetPath(newPath);
  if (!taskName.empty()) standing->SetName(taskName);
  // The subproject opened above gets a window of its own; it is closed again.
  entry->SourceProject()->Activate();
  gMSProjApp->FileClose(Variant(pjSave));
  master->Activate();
}

}  // namespace

bool MSProjSaveAsDocument(const std::string& id, const std::string& newPath, bool backup) {
  return routine("MSProjSaveAsDocument", false, [&](bool& result) {
    Ref<Project> doc = MSProjGetDocumentFromId(id);
    if (HasError()) {
      LogError();
      return;
    }
    const std::string summary = doc->ProjectSummaryTask()->Name();
    const std::string current = doc->FullName();
    Trace(TraceInfo, "Save As Document: " + current);
    std::shared_ptr<FileSystem> fso = createFileSystemObject();

    const bool samePath = upper(newPath) == upper(current);
    SetAside existing(*fso, newPath);
    if (!samePath && fso->FileExists(newPath)) existing.copyAside();
    // A backup is kept only of a file the document was saved to before, under another name.
    const bool keepBackup = samePath || current.empty() ? false : backup;
    try {
      doc->SaveAs(newPath, Variant(int32_t{0}), Variant(keepBackup));
    } catch (...) {
      existing.moveBack();
      throw;
    }
    existing.discard();
    doc->ProjectSummaryTask()->SetName(summary);

    Ref<Project> active = MSProjGetActiveDocument();
    if (doc->Name() != active->Name()) repointMaster(active, summary, newPath);
    result = true;
  });
}

}  // namespace marlowick
