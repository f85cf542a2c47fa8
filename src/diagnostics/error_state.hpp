#pragma once
// The error state (gErrNumber, gErrDescription) and the pending error it captures.
#include <cstdint>
#include <optional>
#include <string>

#include "common/automation_error.hpp"

namespace marlowick {

// The error state of the thread, shared by every Integration object created on it.
extern thread_local int32_t gErrNumber;
extern thread_local std::string gErrDescription;

void ClearError();    // clears the pending error and the error state
bool HasError();      // gErrNumber != 0
bool CaptureError();  // copies a pending non-zero error into the state; returns HasError()
void LogError();      // CaptureError, then "ErrNo: n" and "ErrMsg: text" at TraceError

// What the recorded error says beyond its number and text, for people (a duplicate's key); ""
// when it says nothing more or the state is clear. Captured and cleared with the state, and
// neither traced nor handed to the host as its message.
const std::string& errorDetail();
// The recorded error as a value, its detail included: for keeping it while later routines clear
// the state.
AutomationError recordedError();
// Puts "context: " before the detail of the error in the state, when it has one.
void prefixErrorDetail(const std::string& context);

// The pending error: set by a frame's error path while it handles a failure, gone once the
// routine has returned.
void setPendingError(const AutomationError& error);
void clearPendingError();
const std::optional<AutomationError>& pendingError();

}  // namespace marlowick
