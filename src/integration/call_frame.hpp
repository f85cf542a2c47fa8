#pragma once
// The call frame of the host operations, driven by one table row per operation:
//
//   1. arm the error path          2. result := the initial value of the row
//   3. label at TraceIn            4. ClearError (not for GetErrorNumber / GetErrorMessage)
//   5. BeginTiming(timing)         6. MSProjConnect; on HasError: LogError, skip the body
//   7. the body                    8. EndTiming(timing)
//   9. label at TraceOut          10. return the result
//   E. error path: LogError, EndTiming(timing), exit line, return the result as it stands.
//
// Steps 5 and 8 run only for rows with a timing label, step 6 only for rows that attach. A body
// calls OperationCall::failed() after each routine: for rows that check, it runs LogError when
// HasError and tells the body to stop. A trace-object failure inside the error path leaves as
// TracerFailure.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/variant.hpp"

namespace marlowick {

// What the result variable holds before the body runs.
enum class InitialResult {
  None,               // the operation has no result
  EmptyString,        // ""
  False,              // False
  Nothing,            // a variant holding no object
  Empty,              // an Empty variant
  StoredNumber,       // gErrNumber
  StoredDescription,  // gErrDescription
};

struct OperationFrame {
  std::string_view name;    // the CADintegr2 name, "GetFileName"
  std::string_view timing;  // BeginTiming/EndTiming label; empty for none
  bool attaches;            // step 6
  bool checks;              // the body tests HasError after its routines
  bool clearsError;         // step 4
  InitialResult initial;

  std::string label() const;  // "Integration.CADintegr2_" + name
};

// The row of an operation by its CADintegr2 name (exact); the rows of every framed operation are
// present. Operations without a frame (Execute, IsFileLoaded, GetFileExtension) have no row.
// Throws std::out_of_range for an unknown name (a programming error).
const OperationFrame& operationFrame(std::string_view name);

// What a body sees of its frame.
class OperationCall {
 public:
  explicit OperationCall(const OperationFrame& frame);

  const OperationFrame& frame() const { return frame_; }
  // After a routine: when the row checks and HasError reports an error, LogError and true (the
  // body returns); false otherwise.
  bool failed();
  // The exit line, the label unless the body composes another (the error path uses it too).
  const std::string& exitLabel() const { return exitLabel_; }
  void setExitLabel(std::string text) { exitLabel_ = std::move(text); }

 private:
  const OperationFrame& frame_;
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

// Runs body(result, call) in the frame of the named operation and returns the result.
template <class R, class Body>
R runOperation(std::string_view name, Body&& body) {
  OperationCall call(operationFrame(name));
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
template <class Body>
void runOperation(std::string_view name, Body&& body) {
  runOperation<NoResult>(name, [&body](NoResult&, OperationCall& call) { body(call); });
}

}  // namespace marlowick
