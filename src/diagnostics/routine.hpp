#pragma once
// The routine frame: label at TraceIn, ClearError, body, label at TraceOut. A failure in the body
// (or in the entry or exit trace) runs the error path: record it as the pending error, LogError,
// the exit line, and return the result as the body left it.
//
// A failure inside the error path itself (the trace object failing there) is not caught again by
// any frame: it leaves as TracerFailure and ends the host's call.
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "common/automation_error.hpp"
#include "common/variant.hpp"
#include "diagnostics/error_state.hpp"
#include "diagnostics/trace.hpp"

namespace marlowick {

// A failure of the error path; frames let it through, the host boundary turns it into a failed
// call.
class TracerFailure {
 public:
  explicit TracerFailure(AutomationError error) : error_(std::move(error)) {}
  const AutomationError& error() const { return error_; }

 private:
  AutomationError error_;
};

namespace detail {
// The failure the current exception stands for: AutomationError as is, bad_alloc 7, others 51.
AutomationError currentFailure();
// The error path of every frame, routine or operation, run from inside its catch handler: a
// TracerFailure in flight leaves as it is; any other failure becomes the pending error, then
// LogError, EndTiming(timing) when the frame times itself, the exit line, pending cleared. A
// trace failure on that path becomes TracerFailure.
void runErrorPath(const std::string& exitLine, std::string_view timing = {});
}  // namespace detail

// The text of a value for a trace line, as CStr gives it; "" for a value that has none (Nothing,
// an object, an array) or whose conversion fails. Never throws, so an exit line composed from a
// value cannot fail.
std::string textOf(const Variant& value) noexcept;

namespace detail {
// The composed exit line, or the plain label when composing it fails: the error path must write
// an exit line whatever the result holds.
template <class ExitLabel, class R>
std::string exitLineOr(const std::string& label, ExitLabel& exitLabel, const R& result) noexcept {
  try {
    return std::string(exitLabel(result));
  } catch (...) {
    try {
      return label;
    } catch (...) {
      return std::string();
    }
  }
}
}  // namespace detail

// Runs body(result) in the frame of label and returns result. exitLabel(result) gives the exit
// line where a routine writes more than its name; when it fails on the success path, the error
// path runs and writes the plain label.
template <class R, class Body, class ExitLabel>
R routineWithExit(const std::string& label, R result, Body&& body, ExitLabel&& exitLabel) {
  bool exitFailed = false;
  try {
    Trace(TraceIn, label);
    ClearError();
    body(result);
    std::string exitLine;
    try {
      exitLine = exitLabel(std::as_const(result));
    } catch (...) {
      exitFailed = true;
      throw;
    }
    Trace(TraceOut, exitLine);
    clearPendingError();
  } catch (...) {
    detail::runErrorPath(exitFailed ? label
                                    : detail::exitLineOr(label, exitLabel, std::as_const(result)));
  }
  return result;
}

template <class R, class Body>
R routine(const std::string& label, R result, Body&& body) {
  return routineWithExit(label, std::move(result), std::forward<Body>(body),
                         [&label](const R&) -> const std::string& { return label; });
}

// One statement run with errors ignored (Visual Basic's On Error Resume Next): a failure becomes
// the pending error, which a later CaptureError or LogError picks up unless ClearError runs
// first. Returns whether the statement succeeded. TracerFailure still leaves.
template <class Statement>
bool ignoringErrors(Statement&& statement) {
  try {
    statement();
    return true;
  } catch (const TracerFailure&) {
    throw;
  } catch (const AutomationError& e) {
    // The usual failure, taken as it is: classifying it by throwing it again would double the
    // cost of every refused statement, and some passes refuse most of theirs.
    setPendingError(e);
    return false;
  } catch (...) {
    setPendingError(detail::currentFailure());
    return false;
  }
}

// A routine without a result.
template <class Body>
void routine(const std::string& label, Body&& body) {
  routine(label, 0, [&body](int&) { body(); });
}

}  // namespace marlowick
