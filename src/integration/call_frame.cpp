/*
 * Supplies the non-template steps that runOperation strings together: the result's starting value,
 * entry, exit and the error path. One OperationCall passes through them, so an exit line set by
 * the body reaches both the normal exit and the error path.
 */
#include "integration/call_frame.hpp"

#include "diagnostics/error_state.hpp"
#include "diagnostics/routine.hpp"
#include "diagnostics/trace.hpp"
#include "msproject/connection.hpp"

namespace marlowick {

// Only a reference to the row is kept, so the row must outlive the call.
OperationCall::OperationCall(const OperationInfo& operation)
    : operation_(operation), exitLabel_(operation.label()) {}

bool OperationCall::failed() {
  if (!HasError()) return false;
  LogError();
  return true;
}

namespace detail {

using enum InitialResult;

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

// runOperation calls this before enterOperation, so the stored number is read before ClearError
// can reset it.
int32_t initialNumber(InitialResult kind) { return kind == StoredNumber ? gErrNumber : 0; }

bool enterOperation(OperationCall& call) {
  const OperationFrame& frame = call.frame();
  const std::string_view timing = call.operation().timing();
  Trace(TraceIn, call.operation().label());
  if (frame.clearsError) ClearError();
  if (!timing.empty()) BeginTiming(std::string(timing));
  if (!frame.attaches) return true;
  MSProjConnect();
  if (!HasError()) return true;
  LogError();
  // False skips only the body: runOperation still calls leaveOperation, which ends the timing
  // begun above.
  return false;
}

void leaveOperation(OperationCall& call) {
  const std::string_view timing = call.operation().timing();
  if (!timing.empty()) EndTiming(std::string(timing));
  Trace(TraceOut, call.exitLabel());
  clearPendingError();
}

void operationErrorPath(OperationCall& call) {
  runErrorPath(call.exitLabel(), call.operation().timing());
}

}  // namespace detail
}  // namespace marlowick
