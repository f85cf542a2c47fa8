#pragma once
// The host boundary: whatever a host call on an Integration object ends with, as one outcome.
// The command-line host prints it; the COM server turns it into an HRESULT (and EXCEPINFO, and
// the index of the argument at fault). Nothing leaves a host call as an exception.
//
//   kind                number and text
//   Success             0, ""
//   TraceFailure        the trace object's failure inside an error path (TracerFailure)
//   BadArgument         13 "Type mismatch" or 6 "Overflow", with the argument's position
//   UnknownMember       438 "Object doesn't support this property or method"
//   WrongArgumentCount  450 "Wrong number of arguments or invalid property assignment"
//   OutOfMemory         7 "Out of memory"
//   Internal            51 "Internal error" (anything else: a fault of ours)
//
// The number and the text always belong together: the text is the standard text of the number,
// or the trace object's own description. `detail` says more for people (which member, which
// argument, what the fault was); it is never the text of another number.
#include <cstdint>
#include <string>
#include <utility>

namespace marlowick {

struct CallOutcome {
  enum class Kind {
    Success,
    TraceFailure,
    BadArgument,
    UnknownMember,
    WrongArgumentCount,
    OutOfMemory,
    Internal
  };
  Kind kind = Kind::Success;
  int32_t number = 0;
  std::string text;
  int32_t argument = 0;  // BadArgument: the 1-based position of the argument; 0 otherwise
  std::string detail;

  bool succeeded() const { return kind == Kind::Success; }
};

// The outcome of the exception being handled; call only inside a catch block.
CallOutcome currentOutcome() noexcept;

// Runs a host call and gives its outcome.
template <class Call>
CallOutcome hostCall(Call&& call) noexcept {
  try {
    std::forward<Call>(call)();
    return CallOutcome{};
  } catch (...) {
    return currentOutcome();
  }
}

}  // namespace marlowick
