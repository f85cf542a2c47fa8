#include "integration/call_frame.hpp"

#include <array>
#include <stdexcept>

#include "common/globals.hpp"
#include "diagnostics/error_state.hpp"
#include "diagnostics/routine.hpp"
#include "diagnostics/trace.hpp"
#include "msproject/connection.hpp"

namespace marlowick {
namespace {

using enum InitialResult;

// name, timing label, attaches, checks, clears the error state, initial result.
// GetGeneric checks after some of its routines only; its body calls failed() where it does.
constexpr std::array kFrames{
    OperationFrame{"SetAttribute", "Set Attribute", true, true, true, None},
    OperationFrame{"GetAttribute", "Get Attribute", true, true, true, EmptyString},
    OperationFrame{"DeleteAttribute", "Delete Attribute", true, true, true, None},
    OperationFrame{"GetReferences", "GetReferences", true, true, true, Nothing},
    OperationFrame{"GetFileName", "GetFileName", true, true, true, EmptyString},
    OperationFrame{"SetFileName", "", false, false, true, None},
    OperationFrame{"GetReadOnly", "", false, false, true, False},
    OperationFrame{"SetReadOnly", "SetReadOnly", true, false, true, None},
    OperationFrame{"Open", "Open", true, true, true, None},
    OperationFrame{"Save", "Save", true, true, true, None},
    OperationFrame{"SaveAs", "SaveAs", true, true, true, None},
    OperationFrame{"Close", "Close", true, true, true, None},
    OperationFrame{"SavePlotFile", "Save PlotFile", true, true, true, None},
    OperationFrame{"SaveImage", "Save Image", true, true, true, None},
    OperationFrame{"AssemblyComponent", "AssemblyComponent", true, true, true, None},
    OperationFrame{"GetErrorMessage", "", false, false, false, StoredDescription},
    OperationFrame{"GetCurrentID", "Get Current ID", true, true, true, EmptyString},
    OperationFrame{"GetErrorNumber", "", false, false, false, StoredNumber},
    OperationFrame{"Backup", "", false, false, true, None},
    OperationFrame{"CloseWindow", "", false, false, true, None},
    OperationFrame{"GetGeneric", "GetGeneric", true, true, true, EmptyString},
    OperationFrame{"GetValue", "", true, true, true, Empty},
    OperationFrame{"SetValue", "", true, false, true, None},
    OperationFrame{"Replace", "", false, false, true, None},
};

}  // namespace

std::string OperationFrame::label() const { return "Integration.CADintegr2_" + std::string(name); }

const OperationFrame& operationFrame(std::string_view name) {
  for (const OperationFrame& frame : kFrames) {
    if (frame.name == name) return frame;
  }
  throw std::out_of_range("no call frame for operation " + std::string(name));
}

OperationCall::OperationCall(const OperationFrame& frame)
    : frame_(frame), exitLabel_(frame.label()) {}

bool OperationCall::failed() {
  if (!frame_.checks || !HasError()) return false;
  LogError();
  return true;
}

namespace detail {

std::string initialText(InitialResult kind) {
  return kind == StoredDescription ? gErrDescription : std::string();
}

Variant initialVariant(InitialResult kind) {
  switch (kind) {
    case EmptyString:
      return Variant("");
    case Nothing:
      return Variant::nothing();
    case False:
      return Variant(false);
    default:
      return Variant();
  }
}

int32_t initialNumber(InitialResult kind) { return kind == StoredNumber ? gErrNumber : 0; }

bool enterOperation(OperationCall& call) {
  const OperationFrame& frame = call.frame();
  Trace(TraceIn, frame.label());
  if (frame.clearsError) ClearError();
  if (!frame.timing.empty()) BeginTiming(std::string(frame.timing));
  if (!frame.attaches) return true;
  MSProjConnect();
  if (!HasError()) return true;
  LogError();
  return false;
}

void leaveOperation(OperationCall& call) {
  const OperationFrame& frame = call.frame();
  if (!frame.timing.empty()) EndTiming(std::string(frame.timing));
  Trace(TraceOut, call.exitLabel());
  clearPendingError();
}

void operationErrorPath(OperationCall& call) {
  AutomationError failure(0);
  try {
    throw;
  } catch (const TracerFailure&) {
    throw;
  } catch (...) {
    failure = currentFailure();
  }
  const OperationFrame& frame = call.frame();
  try {
    setPendingError(failure);
    LogError();
    if (!frame.timing.empty()) EndTiming(std::string(frame.timing));
    Trace(TraceOut, call.exitLabel());
    clearPendingError();
  } catch (...) {
    clearPendingError();
    throw TracerFailure(currentFailure());
  }
}

}  // namespace detail
}  // namespace marlowick
