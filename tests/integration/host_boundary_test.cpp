// The host boundary: every way a host call ends, as kind, number, text and argument.
#include "integration/host_boundary.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "common/automation_error.hpp"
#include "diagnostics/routine.hpp"
#include "integration/dispatch.hpp"
#include "integration/integration_fixture.hpp"

namespace marlowick {
namespace {

using Kind = CallOutcome::Kind;

// Rows differ in how much of the thrown error survives: a TracerFailure keeps its own 1234 and
// "tracer busy", whereas a bare AutomationError(91) must come out as err::Internal, its 91 hidden
// from the host.
TEST(HostBoundary, EveryEndOfACallHasANumberAndTheTextOfThatNumber) {
  const struct {
    const char* name;
    std::function<void()> call;
    Kind kind;
    int32_t number;
    std::string text;
    // Counted from 1; 0 stands for an outcome that blames no single argument.
    int32_t argument;
  } cases[] = {
      {"success", [] {}, Kind::Success, 0, "", 0},
      {"trace failure", [] { throw TracerFailure(AutomationError(1234, "tracer busy")); },
       Kind::TraceFailure, 1234, "tracer busy", 0},
      {"bad argument",
       [] {
         // The message "x: arg 2" must not show up as the text: the row expects "Type mismatch",
         // the text of the number, and the separate 2 as the argument.
         throw DispatchError(DispatchError::Kind::BadArgument, err::TypeMismatch, "x: arg 2", 2);
       },
       Kind::BadArgument, err::TypeMismatch, "Type mismatch", 2},
      {"overflowing argument",
       [] { throw DispatchError(DispatchError::Kind::BadArgument, err::Overflow, "x: arg 1", 1); },
       Kind::BadArgument, err::Overflow, "Overflow", 1},
      {"unknown member",
       [] { throw DispatchError(DispatchError::Kind::UnknownMember, err::NotSupported, "x"); },
       Kind::UnknownMember, err::NotSupported, "Object doesn't support this property or method", 0},
      {"argument count",
       [] {
         // No position is passed here, so the row expects argument 0.
         throw DispatchError(DispatchError::Kind::WrongArgumentCount, err::WrongArgumentCount, "x");
       },
       Kind::WrongArgumentCount, err::WrongArgumentCount,
       "Wrong number of arguments or invalid property assignment", 0},
      {"out of memory", [] { throw std::bad_alloc(); }, Kind::OutOfMemory, err::OutOfMemory,
       "Out of memory", 0},
      {"a plain error that escaped", [] { throw AutomationError(91); }, Kind::Internal,
       err::Internal, "Internal error", 0},
      {"anything else", [] { throw std::logic_error("bug"); }, Kind::Internal, err::Internal,
       "Internal error", 0},
      {"not even an exception", [] { throw 42; }, Kind::Internal, err::Internal, "Internal error",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An exception that got out of hostCall, even the thrown int 42, would fail the test here and
    // leave the remaining rows unchecked.
    CallOutcome outcome = hostCall(c.call);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.argument, c.argument);
  }
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class HostBoundaryCall : public testing::IntegrationTest {};

// Through the dispatch table: a NaN for a Long is an overflow of that argument, with its text.
TEST_F(HostBoundaryCall, ADispatchedCallWithABadArgumentNamesTheArgument) {
  // Creating the object beforehand keeps a failure of its construction from being taken for the
  // outcome of the call.
  freshObject();
  const Member* member = findMember("SaveImage");
  // Must stop the test on null, since the lambda below dereferences member.
  ASSERT_NE(member, nullptr);
  const std::vector<Variant> args{"ROOT", "f", 0, std::numeric_limits<double>::quiet_NaN(), 1};
  CallOutcome outcome = hostCall([&] { invoke(object(), *member, args); });
  EXPECT_EQ(outcome.kind, Kind::BadArgument);
  EXPECT_EQ(outcome.number, err::Overflow);
  EXPECT_EQ(outcome.text, "Overflow");
  // The NaN sits at index 3 of args, so its position counted from 1 is 4.
  EXPECT_EQ(outcome.argument, 4);
  // The text is only the generic "Overflow"; the member's name has to be found in detail.
  EXPECT_NE(outcome.detail.find("SaveImage"), std::string::npos);
}

}  // namespace
}  // namespace marlowick
