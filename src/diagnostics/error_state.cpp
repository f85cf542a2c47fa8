/*
 * Keeps one pending error and one recorded state (number, description, detail) per thread. A
 * failure is set pending first; CaptureError copies it into the state, and LogError captures
 * before it traces. Dropping the pending error leaves the recorded state readable, while
 * ClearError empties both.
 */
#include "diagnostics/error_state.hpp"

#include <string>

#include "diagnostics/trace.hpp"

namespace marlowick {

thread_local int32_t gErrNumber = 0;
thread_local std::string gErrDescription;

namespace {
thread_local std::optional<AutomationError> tPending;
thread_local std::string tDetail;  // of the recorded error
}  // namespace

void prefixErrorDetail(const std::string& context) {
  if (!tDetail.empty() && gErrNumber != 0) tDetail = context + ": " + tDetail;
}

void setPendingError(const AutomationError& error) { tPending = error; }
void clearPendingError() { tPending.reset(); }
const std::optional<AutomationError>& pendingError() { return tPending; }

void ClearError() {
  clearPendingError();
  gErrNumber = 0;
  gErrDescription.clear();
  tDetail.clear();
}

bool HasError() { return gErrNumber != 0; }

bool CaptureError() {
  // With nothing pending, an error recorded earlier stays and still makes the result true.
  if (tPending && tPending->number() != 0) {
    gErrNumber = tPending->number();
    gErrDescription = tPending->description();
    tDetail = tPending->detail();
  }
  return HasError();
}

const std::string& errorDetail() {
  // Static, so the returned reference stays valid when there is no error.
  static const std::string none;
  return HasError() ? tDetail : none;
}

AutomationError recordedError() { return AutomationError(gErrNumber, gErrDescription, tDetail); }

void LogError() {
  CaptureError();
  Trace(TraceError, "ErrNo: " + std::to_string(gErrNumber));
  Trace(TraceError, "ErrMsg: " + gErrDescription);
}

}  // namespace marlowick
