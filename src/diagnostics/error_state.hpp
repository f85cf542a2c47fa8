#pragma once
// The error state (gErrNumber, gErrDescription) and the pending error it captures.
#include <cstdint>
#include <optional>
#include <string>

#include "common/automation_error.hpp"

namespace marlowick {

void ClearError();    // clears the pending error and the error state
bool HasError();      // gErrNumber != 0
bool CaptureError();  // copies a pending non-zero error into the state; returns HasError()
void LogError();      // CaptureError, then "ErrNo: n" and "ErrMsg: text" at TraceError

// The detail of the error in the state (AutomationError::detail), "" when none is known. It goes
// with gErrNumber: cleared with it, set when CaptureError sets it. Only the command-line host
// reads it.
const std::string& errorDetail();
// Puts "context: " before the detail of the error in the state, when it has one.
void prefixErrorDetail(const std::string& context);

// The pending error: set by a frame's error path while it handles a failure, gone once the
// routine has returned.
void setPendingError(const AutomationError& error);
void clearPendingError();
const std::optional<AutomationError>& pendingError();

}  // namespace marlowick
