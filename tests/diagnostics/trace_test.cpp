// The trace channel: StartTracer, StopTracer, Trace and the timing calls on gTracer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "common/automation_error.hpp"
#include "diagnostics/trace.hpp"
#include "support/recording_tracer.hpp"

namespace marlowick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Does not start a tracer, because starting, replacing and doing without one are what these tests
// are about. Each test calls StartTracer itself where it needs one.
class TraceTest : public ::testing::Test {
 protected:
  std::vector<std::string> lines() const { return tracers_.lines(); }
  RecordingTracers tracers_;
};

// A level and the trace operation it has to reach.
struct LevelCase {
  const char* name;
  int32_t level;
  const char* operation;  // nullptr: nothing is written
};

class TraceLevelTest : public TraceTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(TraceLevelTest, CallsTheOperationOfTheLevelWithTheTextUnchanged) {
  StartTracer("Marlowick");
  tracers_.log().clear();
  // Blanks at both ends and a tab inside would show trimming or other changes to the text.
  const std::string text = "  ReadOnly = \tTrue ";
  // An unknown level is ignored without raising, so a wrong number costs a line but not the
  // caller's work.
  EXPECT_NO_THROW(Trace(GetParam().level, text));
  if (GetParam().operation) {
    EXPECT_THAT(lines(), ElementsAre(std::string(GetParam().operation) + "\t" + text));
  } else {
    EXPECT_THAT(lines(), IsEmpty());
  }
}

// The rows with nullptr lie just outside the known levels or at the ends of the int32 range, where
// a lookup by index would go wrong.
INSTANTIATE_TEST_SUITE_P(
    Levels, TraceLevelTest,
    ::testing::Values(
        LevelCase{"Debug", TraceDebug, "WriteDebug"}, LevelCase{"Error", TraceError, "WriteError"},
        LevelCase{"Fatal", TraceFatal, "WriteFatal"}, LevelCase{"In", TraceIn, "WriteIn"},
        LevelCase{"Info", TraceInfo, "WriteInfo"}, LevelCase{"Out", TraceOut, "WriteOut"},
        LevelCase{"Warning", TraceWarning, "WriteWarning"}, LevelCase{"UnknownSeven", 7, nullptr},
        LevelCase{"UnknownMinusOne", -1, nullptr}, LevelCase{"UnknownInt32Max", INT32_MAX, nullptr},
        LevelCase{"UnknownInt32Min", INT32_MIN, nullptr}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// Everything a routine may call on the channel, for the cases where none of it may trace.
void callEverything() {
  // The order follows a real routine: entry, body with timing, exit.
  Trace(TraceIn, "MSProjConnect");
  Trace(TraceInfo, "info");
  Trace(TraceError, "ErrNo: 0");
  BeginTiming("Open");
  EndTiming("Open");
  Trace(TraceOut, "MSProjConnect");
}

// StartTrace comes first and carries the source name. The timing calls go to the same object, in
// call order with the other lines.
TEST_F(TraceTest, StartTracerStartsTheNewObjectUnderTheSource) {
  StartTracer("Marlowick");
  Trace(TraceIn, "Integration.Class_Initialize");
  BeginTiming("Open");
  EndTiming("Open");
  EXPECT_THAT(lines(), ElementsAre("StartTrace\tMarlowick", "WriteIn\tIntegration.Class_Initialize",
                                   "BeginTiming\tOpen", "EndTiming\tOpen"));
}

TEST_F(TraceTest, AfterStopTracerNothingIsTracedAndNothingRaised) {
  StartTracer("Marlowick");
  StopTracer();
  EXPECT_EQ(gTracer, nullptr);
  EXPECT_NO_THROW(callEverything());
  // Stopping twice does nothing the second time, which is why the log below has a single
  // StopTrace.
  EXPECT_NO_THROW(StopTracer());
  EXPECT_THAT(lines(), ElementsAre("StartTrace\tMarlowick", "StopTrace\t"));
}

TEST_F(TraceTest, WithoutFactoryNothingIsTraced) {
  // With no factory, StartTracer has nothing to create and leaves gTracer null. Callers need no
  // check of their own, since all calls on the channel then do nothing.
  setTracerFactory(nullptr);
  EXPECT_NO_THROW(StartTracer("Marlowick"));
  EXPECT_EQ(gTracer, nullptr);
  EXPECT_NO_THROW(callEverything());
  EXPECT_NO_THROW(StopTracer());
  EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(TraceTest, StartTracerReplacesTheObjectWithoutStoppingIt) {
  StartTracer("Marlowick");
  // A weak pointer, so that the test does not itself keep the first object alive and spoil the
  // check on its release.
  std::weak_ptr<HostTracer> first = gTracer;
  // Installs a new factory with its own log. The first object stays in gTracer until the next
  // StartTracer replaces it.
  auto second = installRecordingTracers();
  StartTracer("Marlowick");
  Trace(TraceInfo, "to the second");
  EXPECT_TRUE(first.expired()) << "the first object is released";
  // No StopTrace appears here: replacing an object releases it without a closing call.
  EXPECT_THAT(lines(), ElementsAre("StartTrace\tMarlowick"));
  EXPECT_THAT(second->lines(), ElementsAre("StartTrace\tMarlowick", "WriteInfo\tto the second"));
}

// Both objects come from the same factory and share its log. StopTracer reaches the current one
// alone, so two StartTrace lines are followed by one StopTrace.
TEST_F(TraceTest, TwoTracersOverOneLogWriteInCallOrder) {
  StartTracer("Marlowick");
  Trace(TraceInfo, "first");
  StartTracer("Marlowick");
  Trace(TraceInfo, "second");
  StopTracer();
  EXPECT_THAT(lines(), ElementsAre("StartTrace\tMarlowick", "WriteInfo\tfirst",
                                   "StartTrace\tMarlowick", "WriteInfo\tsecond", "StopTrace\t"));
}

// The new object has to be created before the old one is let go. Otherwise a failed creation would
// leave the channel without a tracer.
TEST_F(TraceTest, FailingCreationKeepsTheObjectHeldSoFar) {
  StartTracer("Marlowick");
  setTracerFactory([]() -> std::shared_ptr<HostTracer> { throw AutomationError(429); });
  try {
    StartTracer("Marlowick");
    FAIL() << "creation failure is raised";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.number(), 429);
  }
  Trace(TraceInfo, "still here");
  EXPECT_THAT(lines(), ElementsAre("StartTrace\tMarlowick", "WriteInfo\tstill here"));
}

// Trace and EndTiming do not swallow a failure of the trace object. The caller gets it as an
// AutomationError with number and text unchanged, and the routine frame relies on that.
TEST_F(TraceTest, ATraceObjectFailureIsRaisedWithItsNumberAndText) {
  StartTracer("Marlowick");
  tracers_.log().failCall("WriteInfo", 1, -2147418113, "Catastrophic failure");
  tracers_.log().failCall("EndTiming", 1, 5, "bad label");
  try {
    Trace(TraceInfo, "x");
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.number(), -2147418113);
    EXPECT_EQ(e.description(), "Catastrophic failure");
  }
  EXPECT_THROW(EndTiming("Open"), AutomationError);
}

TEST_F(TraceTest, StopTracerReleasesTheObjectEvenWhenStopTraceFails) {
  StartTracer("Marlowick");
  tracers_.log().failCall("StopTrace", 1, 70, "Permission denied");
  // The error of StopTrace still reaches the caller, but the object is released first or on the
  // way out. Without that, later calls would go on to a tracer that could not be stopped.
  EXPECT_THROW(StopTracer(), AutomationError);
  EXPECT_EQ(gTracer, nullptr);
  EXPECT_NO_THROW(callEverything());
  // The failed StopTrace leaves no line, and neither do the calls made after it.
  EXPECT_THAT(lines(), ElementsAre("StartTrace\tMarlowick"));
}

}  // namespace
}  // namespace marlowick
