#pragma once
// The result of a call that may be refused, with the refusal as a value: for the callers that
// pass over a refusal on purpose, so that a refused call costs what a call costs instead of an
// exception thrown and caught.
#include <utility>
#include <variant>

#include "common/automation_error.hpp"

namespace marlowick {

template <class T>
class Outcome {
 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a result
  Outcome(AutomationError error)                                          // NOLINT: a refusal
      : state_(std::in_place_index<1>, std::move(error)) {}

  // Whether the call gave a value.
  explicit operator bool() const { return state_.index() == 0; }
  const T& operator*() const { return std::get<0>(state_); }
  const AutomationError& error() const { return std::get<1>(state_); }
  // The value, or the refusal raised as the call would have raised it.
  T take() && {
    if (state_.index() == 1) throw std::get<1>(std::move(state_));
    return std::get<0>(std::move(state_));
  }

 private:
  std::variant<T, AutomationError> state_;
};

}  // namespace marlowick
