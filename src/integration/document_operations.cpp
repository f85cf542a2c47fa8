// Document commands that describe a document or change its file attributes. Arguments reach the
// routines unchanged (no trimming, no change of letter case).
#include "diagnostics/trace.hpp"
#include "integration/call_frame.hpp"
#include "integration/integration.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/document_names.hpp"
#include "msproject/file_system.hpp"

namespace marlowick {

std::string Integration::CADintegr2_GetFileName(const std::string& objid) {
  return runOperation<std::string, Op::GetFileName>([&](std::string& result, OperationCall& call) {
    result = MSProjGetFileName(objid);
    call.failed();
  });
}

// "ROOT" while the application runs, whether or not a document is open.
std::string Integration::CADintegr2_GetCurrentID() {
  return runOperation<std::string, Op::GetCurrentID>([](std::string& result, OperationCall& call) {
    result = MSProjGetCurrentID();
    call.failed();
  });
}

// fileName is a document ID. Only a flag of exactly True (-1) makes the file read-only; any other
// value makes it normal, though the trace line writes every non-zero flag as True. A miss changes
// nothing; the lookup's own failure is not logged again; a failing attribute change is an error
// of the operation.
void Integration::CADintegr2_SetReadOnly(const std::string& fileName, VbBool flag) {
  runOperation<Op::SetReadOnly>([&](OperationCall&) {
    Ref<Project> doc = MSProjGetDocumentFromId(fileName);
    if (doc.isNothing()) return;
    Trace(TraceInfo, std::string("ReadOnly = ") + (flag.isNonZero() ? "True" : "False") +
                         " For file: " + doc->FullFileName());
    createFileSystemObject()->SetAttributes(doc->FullFileName(),
                                            flag.isTrue() ? fsReadOnly : fsNormal);
  });
}

// No file changes its name.
void Integration::CADintegr2_SetFileName(const std::string&, const std::string&) {
  runOperation<Op::SetFileName>([](OperationCall&) {});
}

// False: the file's attributes are not consulted.
bool Integration::CADintegr2_GetReadOnly(const std::string&) {
  return runOperation<bool, Op::GetReadOnly>([](bool&, OperationCall&) {});
}

// Attaches and writes no file.
void Integration::CADintegr2_SaveImage(const std::string&, const std::string&, int32_t, int32_t,
                                       int32_t) {
  runOperation<Op::SaveImage>([](OperationCall&) {});
}

// No frame: no trace lines, the error state is left as it was. The host's file-loaded question
// is answered by the attribute "FILELOADED".
bool Integration::CADintegr2_IsFileLoaded(const std::string&) { return false; }

// No frame. Extensions are answered by the attribute "EXTE" and by GetGeneric.
std::string Integration::CADintegr2_GetFileExtension(const std::string&) { return ""; }

}  // namespace marlowick
