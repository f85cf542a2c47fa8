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

void runErrorPath(const AutomationError& error, const std::string& exitLabel) {
  try {
    setPendingError(error);
    LogError();
    Trace(TraceOut, exitLabel);
    clearPendingError();
  } catch (...) {
    clearPendingError();
    throw TracerFailure(currentFailure());
  }
}

}  // namespace detail
}  // namespace marlowick
