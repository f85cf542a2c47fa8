#pragma once
// The errors the simulated application raises, as the application numbers them
// (docs/world-format.md lists them).
#include <cstdint>
#include <string>

#include "common/automation_error.hpp"

namespace marlowick::sim {

// A value or argument the member cannot take: an unknown field id, a text the field cannot hold,
// a row number that does not exist, a read-only field.
inline constexpr int32_t kInvalidArgument = 1101;
inline constexpr const char* kInvalidArgumentText = "The argument value is not valid.";
// The member cannot run in the current situation: no open project, a view without the selection
// asked for, a row or project that no longer exists.
inline constexpr int32_t kNotAvailable = 1100;

// The refusal as a value: its text is held, not copied, as the members whose refusals callers
// pass over return it for every name or value they do not take.
inline AutomationError invalidArgumentError() {
  static const std::string text = kInvalidArgumentText;
  return AutomationError::withLastingText(kInvalidArgument, text);
}
[[noreturn]] inline void invalidArgument() { throw invalidArgumentError(); }
[[noreturn]] inline void notAvailable(std::string why) {
  throw AutomationError(kNotAvailable, std::move(why));
}

// A file name holding a NUL character names no file: the system would read it only up to the NUL
// and reach another file. The members that open or write a file by name refuse it.
inline void checkFileName(const std::string& path) {
  if (path.find('\0') != std::string::npos) invalidArgument();
}

}  // namespace marlowick::sim
