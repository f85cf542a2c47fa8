/*
 * Supplies the failure side of the routine frame: classifying the exception in flight, logging it
 * with the exit line, and making value text that cannot throw.
 */
#include "diagnostics/routine.hpp"

#include "common/convert.hpp"

namespace marlowick {

std::string textOf(const Variant& value) noexcept {
  try {
    if (value.isObject() || value.isArray()) return std::string();
    return CStr(value);
  } catch (...) {
    return std::string();
  }
}

namespace detail {

// Call only inside a catch handler; a bare throw with no current exception terminates the program.
AutomationError currentFailure() {
  try {
    throw;
  } catch (const AutomationError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return AutomationError(err::OutOfMemory);
  } catch (const std::exception&) {
    return AutomationError(err::Internal);
  } catch (...) {
    return AutomationError(err::Internal);
  }
}

void runErrorPath(const std::string& exitLine, std::string_view timing) {
  AutomationError failure(0);
  try {
    throw;
  } catch (const TracerFailure&) {
    // Caught first, or currentFailure would reduce it to an Internal error.
    throw;
  } catch (...) {
    failure = currentFailure();
  }
  try {
    // Must precede LogError, which captures the pending error.
    setPendingError(failure);
    LogError();
    if (!timing.empty()) EndTiming(std::string(timing));
    Trace(TraceOut, exitLine);
    clearPendingError();
  } catch (...) {
    clearPendingError();
    throw TracerFailure(currentFailure());
  }
}

}  // namespace detail
}  // namespace marlowick
