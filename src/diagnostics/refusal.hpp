#pragma once
// Saying what was refused: an application call that fails gets a detail for people naming what
// it was handed (the value, the file, the field). The error itself (number, description) and
// the trace stay as they are; only the command-line host shows the detail.
#include <string>
#include <utility>

#include "common/automation_error.hpp"
#include "common/convert.hpp"
#include "common/variant.hpp"

namespace marlowick {

// Runs call(); when it throws an AutomationError without a detail, gives it describe()'s.
template <class Call, class Describe>
decltype(auto) describingRefusal(Call&& call, Describe&& describe) {
  try {
    return std::forward<Call>(call)();
  } catch (AutomationError& e) {
    if (e.detail().empty()) {
      try {
        e.setDetail(describe());
      } catch (...) {
        // The detail is for people: failing to say it leaves the error as it was.
      }
    }
    throw;
  }
}

// A value as a detail names it: its text in quotes, or what it is when it has none.
inline std::string shownValue(const Variant& value) {
  if (value.isArray()) return "an Array";
  if (value.isObject()) return value.asObject() ? "an object" : "Nothing";
  try {
    return "\"" + CStr(value) + "\"";
  } catch (...) {
    return "a value";
  }
}

}  // namespace marlowick
