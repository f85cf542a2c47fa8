#pragma once
// The number of the AutomationError a call raises, 0 when it raises none.
#include <cstdint>

#include "common/automation_error.hpp"

namespace marlowick::test {

template <class F>
int32_t errorNumberOf(F&& f) {
  try {
    f();
  } catch (const AutomationError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace marlowick::test
