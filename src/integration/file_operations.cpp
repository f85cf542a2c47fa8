// Document commands that open, save and close document files. Arguments reach the routines
// unchanged; the routines' results are not used, only their error state.
#include "integration/call_frame.hpp"
#include "integration/integration.hpp"
#include "msproject/document_files.hpp"

namespace marlowick {

// Every open is made the same way, whatever mode the host asks for.
void Integration::CADintegr2_Open(const std::string& fileName, int32_t) {
  runOperation<Op::Open>([&](OperationCall& call) {
    MSProjOpenDocument(fileName, true);
    call.failed();
  });
}

void Integration::CADintegr2_Save(const std::string& objid) {
  runOperation<Op::Save>([&](OperationCall& call) {
    MSProjSaveDocument(objid);
    call.failed();
  });
}

// No backup is kept: the attribute "SAVEAS" asks the same.
void Integration::CADintegr2_SaveAs(const std::string& objid, const std::string& NewFileName) {
  runOperation<Op::SaveAs>([&](OperationCall& call) {
    MSProjSaveAsDocument(objid, NewFileName, false);
    call.failed();
  });
}

// fileName is matched exactly against the full file names of the open projects.
void Integration::CADintegr2_Close(const std::string& fileName) {
  runOperation<Op::Close>([&](OperationCall& call) {
    MSProjCloseDocument(fileName);
    call.failed();
  });
}

// Always the active project: objid is not read.
void Integration::CADintegr2_SavePlotFile(const std::string&, const std::string& fileName,
                                          const std::string& pkind, int32_t Tfmt, int32_t orient,
                                          double tscale) {
  runOperation<Op::SavePlotFile>([&](OperationCall& call) {
    MSProjSavePlotFile("ROOT", fileName, pkind, Tfmt, orient, tscale);
    call.failed();
  });
}

}  // namespace marlowick
