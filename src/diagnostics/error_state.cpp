#include "diagnostics/error_state.hpp"

#include <string>

#include "common/globals.hpp"
#include "diagnostics/trace.hpp"

namespace marlowick {
namespace {
thread_local std::optional<AutomationError> tPending;
}

void setPendingError(const AutomationError& error) { tPending = error; }
void clearPendingError() { tPending.reset(); }
const std::optional<AutomationError>& pendingError() { return tPending; }

void ClearError() {
  clearPendingError();
  gErrNumber = 0;
  gErrDescription.clear();
}

bool HasError() { return gErrNumber != 0; }

bool CaptureError() {
  if (tPending && tPending->number() != 0) {
    gErrNumber = tPending->number();
    gErrDescription = tPending->description();
  }
  return HasError();
}

void LogError() {
  CaptureError();
  Trace(TraceError, "ErrNo: " + std::to_string(gErrNumber));
  Trace(TraceError, "ErrMsg: " + gErrDescription);
}

}  // namespace marlowick
