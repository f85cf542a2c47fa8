// The operations that touch no document: the error state, the connection, Backup.
#include "diagnostics/error_state.hpp"
#include "integration/call_frame.hpp"
#include "integration/integration.hpp"
#include "msproject/connection.hpp"

namespace marlowick {

// Reads the error state without clearing it, so the host may read it any number of times.
int32_t Integration::CADintegr2_GetErrorNumber() {
  return runOperation<int32_t, Op::GetErrorNumber>(
      [](int32_t& result, OperationCall&) { result = gErrNumber; });
}

std::string Integration::CADintegr2_GetErrorMessage() {
  return runOperation<std::string, Op::GetErrorMessage>(
      [](std::string& result, OperationCall&) { result = gErrDescription; });
}

// Releases the application and the file system object; the next attaching operation attaches
// afresh. The outcome of the release is not tested.
void Integration::CADintegr2_CloseWindow() {
  runOperation<Op::CloseWindow>([](OperationCall&) { MSProjDisConnect(); });
}

// Makes no copy: the host only requires the call to succeed.
void Integration::CADintegr2_Backup(const std::string&) {
  runOperation<Op::Backup>([](OperationCall&) {});
}

}  // namespace marlowick
