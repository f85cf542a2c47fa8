#include "diagnostics/routine.hpp"

namespace marlowick::detail {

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

}  // namespace marlowick::detail
