#pragma once
// The call frame of the host operations, driven by the operation's row in operations.hpp:
//
//   1. arm the error path          2. result := the initial value of the row
//   3. label at TraceIn            4. ClearError (not for GetErrorNumber / GetErrorMessage)
//   5. BeginTiming(timing)         6. MSProjConnect; on HasError: LogError, skip the body
//   7. the body                    8. EndTiming(timing)
//   9. label at TraceOut          10. return the result
//   E. error path: LogError, EndTiming(timing), exit line, return the result as it stands.
//
// Steps 5 and 8 run only for rows with a timing label, step 6 only for rows that attach. A body
// that tests a routine's outcome calls OperationCall::failed() after it: LogError when HasError,
// and true so that the body returns. A trace-object failure inside the error path leaves as
// TracerFailure.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "common/variant.hpp"
#include "integration/operations.hpp"

namespace marlowick {

// What a body sees of its frame.
class OperationCall {
 public:
  explicit OperationCall(const OperationInfo& operation);

  const OperationInfo& operation() const { return operation_; }
  const OperationFrame& frame() const { return *operation_.frame; }
  // After a routine: when HasError reports an error, LogError and true (the body returns);
  // false otherwise.
  bool failed();
  // The exit line, the label unless the body composes another (the error path uses it too).
  const std::string& exitLabel() const { return exitLabel_; }
  void setExitLabel(std::string text) { exitLabel_ = std::move(text); }

 private:
  const OperationInfo& operation_;
  std::string exitLabel_;
};

namespace detail {
// Steps 3 to 6; false when the attachment failed (already logged).
bool enterOperation(OperationCall& call);
// Steps 8 and 9.
void leaveOperation(OperationCall& call);
// Step E for the current exception; throws TracerFailure when the trace object fails in it.
void operationErrorPath(OperationCall& call);

// The initial value of a row for the operation's result type.
std::string initialText(InitialResult kind);
Variant initialVariant(InitialResult kind);
int32_t initialNumber(InitialResult kind);

template <class R>
R initialValue(InitialResult kind) {
  if constexpr (std::is_same_v<R, std::string>) {
    return initialText(kind);
  } else if constexpr (std::is_same_v<R, Variant>) {
    return initialVariant(kind);
  } else if constexpr (std::is_same_v<R, int32_t>) {
    return initialNumber(kind);
  } else {
    return R{};  // False for bool, nothing for NoResult
  }
}
}  // namespace detail

struct NoResult {};

// Runs body(result, call) in the frame of the operation and returns the result. Only framed
// operations have a body here; the three without a frame answer directly.
// exitLabel, when given, is the exit line from the start, on every path (the attachment failing
// included).
template <class R, Op op, class Body>
R runOperation(Body&& body, std::string exitLabel = {}) {
  static_assert(operationInfo(op).frame.has_value(), "this operation runs no frame");
  OperationCall call(operationInfo(op));
  if (!exitLabel.empty()) call.setExitLabel(std::move(exitLabel));
  R result = detail::initialValue<R>(call.frame().initial);
  try {
    if (detail::enterOperation(call)) body(result, call);
    detail::leaveOperation(call);
  } catch (...) {
    detail::operationErrorPath(call);
  }
  return result;
}

// An operation without a result: body(call).
template <Op op, class Body>
void runOperation(Body&& body, std::string exitLabel = {}) {
  runOperation<NoResult, op>([&body](NoResult&, OperationCall& call) { body(call); },
                             std::move(exitLabel));
}

}  // namespace marlowick
