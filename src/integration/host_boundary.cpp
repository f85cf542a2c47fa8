/*
 * Turns the exception being handled into a CallOutcome, so that hostCall can return a value on
 * every path. currentOutcome relies on outcomeOfCurrent to rethrow the exception and sort it by
 * type, and falls back to a plain outcome if that throws too.
 */
#include "integration/host_boundary.hpp"

#include <exception>
#include <new>
#include <string>

#include "common/automation_error.hpp"
#include "diagnostics/routine.hpp"
#include "integration/dispatch.hpp"

namespace marlowick {
namespace {

using Kind = CallOutcome::Kind;

CallOutcome standard(Kind kind, int32_t number, std::string detail = {}, int32_t argument = 0) {
  return CallOutcome{kind, number, std::string(standardErrorText(number)), argument,
                     std::move(detail)};
}

Kind kindOf(DispatchError::Kind kind) {
  switch (kind) {
    case DispatchError::Kind::UnknownMember:
      return Kind::UnknownMember;
    case DispatchError::Kind::WrongArgumentCount:
      return Kind::WrongArgumentCount;
    case DispatchError::Kind::BadArgument:
      break;
  }
  return Kind::BadArgument;
}

CallOutcome outcomeOfCurrent() {
  try {
    // Rethrows the exception being handled; with none active this would end in std::terminate.
    throw;
  } catch (const TracerFailure& f) {
    return CallOutcome{Kind::TraceFailure, f.error().number(), f.error().description(), 0, {}};
  } catch (const DispatchError& e) {
    // A type mismatch in argument 4 gives BadArgument, number 13 and argument 4, with the message
    // as detail.
    return standard(kindOf(e.kind()), e.number(), e.message(), e.argument());
  } catch (const AutomationError& e) {
    // Operations keep their errors in the error state: one that leaves is a fault of ours.
    return standard(Kind::Internal, err::Internal,
                    "error " + std::to_string(e.number()) + " left the call: " + e.description());
  } catch (const std::bad_alloc&) {
    // Must be caught ahead of std::exception, its base class, which would report Internal instead.
    return standard(Kind::OutOfMemory, err::OutOfMemory);
  } catch (const std::exception& e) {
    return standard(Kind::Internal, err::Internal, e.what());
  } catch (...) {
    return standard(Kind::Internal, err::Internal);
  }
}

}  // namespace

CallOutcome currentOutcome() noexcept {
  try {
    return outcomeOfCurrent();
  } catch (...) {
    // Building the outcome itself ran out of memory.
    CallOutcome out;
    // The text stays empty: another allocation could throw, and an exception leaving a noexcept
    // function terminates the program.
    out.kind = Kind::OutOfMemory;
    out.number = err::OutOfMemory;
    return out;
  }
}

}  // namespace marlowick
