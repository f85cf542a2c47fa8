// RecordingTracer and TraceLog: what other test programs rely on.
#include "support/recording_tracer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/automation_error.hpp"
#include "diagnostics/trace.hpp"

namespace marlowick {
namespace {

using ::testing::ElementsAre;

// Calls every operation once, in interface order, with texts naming the operation.
void callAll(HostTracer& t) {
  t.StartTrace("Marlowick");
  t.StopTrace();
  t.WriteIn("in");
  t.WriteInfo("info");
  t.WriteOut("out");
  t.WriteError("error");
  t.WriteWarning("warning");
  t.BeginTiming("Open");
  t.EndTiming("Open");
  t.WriteFatal("fatal");
  t.WriteDebug("debug");
}

TEST(RecordingTracerTest, RecordsEveryOperationUnderItsName) {
  auto log = std::make_shared<TraceLog>();
  RecordingTracer tracer(log);
  callAll(tracer);
  // StopTrace carries no text, yet its line keeps the tab, since lines() joins operation and text
  // unconditionally.
  EXPECT_THAT(log->lines(),
              ElementsAre("StartTrace\tMarlowick", "StopTrace\t", "WriteIn\tin", "WriteInfo\tinfo",
                          "WriteOut\tout", "WriteError\terror", "WriteWarning\twarning",
                          "BeginTiming\tOpen", "EndTiming\tOpen", "WriteFatal\tfatal",
                          "WriteDebug\tdebug"));
  EXPECT_EQ(log->entries()[2], (TraceLine{"WriteIn", "in"}));
}

struct FaultCase {
  const char* name;
  const char* operation;
  int n;
  bool persistent;
  std::vector<std::string> recorded;  // of: In a, Info b, In c, In d
  // Checked against both the exceptions the test catches and the log's own failedCalls().
  int failed;
};

class TraceLogFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Makes the same four calls in every case, so the expected lines depend only on the armed fault.
// For "WriteIn", 2 and not persistent, a counts 1, b does not match, c counts 2 and throws, and d
// counts 3 and is recorded.
TEST_P(TraceLogFaultTest, FailsTheChosenCallsInsteadOfRecordingThem) {
  const FaultCase& c = GetParam();
  auto log = std::make_shared<TraceLog>();
  log->failCall(c.operation, c.n, -5, "down", c.persistent);
  RecordingTracer tracer(log);
  int thrown = 0;
  // Catches the failure so that the remaining calls still run; any other exception type escapes
  // and fails the test.
  auto call = [&](auto&& f) {
    try {
      f();
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.number(), -5);
      EXPECT_EQ(e.description(), "down");
      ++thrown;
    }
  };
  call([&] { tracer.WriteIn("a"); });
  call([&] { tracer.WriteInfo("b"); });
  call([&] { tracer.WriteIn("c"); });
  call([&] { tracer.WriteIn("d"); });
  EXPECT_EQ(log->lines(), c.recorded);
  EXPECT_EQ(thrown, c.failed);
  EXPECT_EQ(log->failedCalls(), c.failed);
}

// An empty operation counts calls of every kind, so there the second call, Info b, is the one that
// fails. The persistent case loses both c and d, hence 2 failures. The last two cases never reach
// their count, 4 with only three WriteIn calls and 1 with no WriteDebug call, so all four lines
// remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceLogFaultTest,
    ::testing::Values(
        FaultCase{"SecondOfOneOperation",
                  "WriteIn",
                  2,
                  false,
                  {"WriteIn\ta", "WriteInfo\tb", "WriteIn\td"},
                  1},
        FaultCase{
            "SecondOfAnyOperation", "", 2, false, {"WriteIn\ta", "WriteIn\tc", "WriteIn\td"}, 1},
        FaultCase{"FromTheSecondOn", "WriteIn", 2, true, {"WriteIn\ta", "WriteInfo\tb"}, 2},
        FaultCase{"BeyondTheCalls",
                  "WriteIn",
                  4,
                  false,
                  {"WriteIn\ta", "WriteInfo\tb", "WriteIn\tc", "WriteIn\td"},
                  0},
        FaultCase{"OperationNotCalled",
                  "WriteDebug",
                  1,
                  false,
                  {"WriteIn\ta", "WriteInfo\tb", "WriteIn\tc", "WriteIn\td"},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// The count belongs to the log, not to the tracer: "one" through the first tracer counts 1, and
// "two" through the second counts 2 and throws. Counted per tracer, neither would reach 2.
TEST(RecordingTracerTest, TracersOverOneLogShareItsFailures) {
  auto log = std::make_shared<TraceLog>();
  log->failCall("WriteInfo", 2, 1, "x");
  RecordingTracer first(log), second(log);
  first.WriteInfo("one");
  EXPECT_THROW(second.WriteInfo("two"), AutomationError);
  EXPECT_THAT(log->texts("WriteInfo"), ElementsAre("one"));
}

TEST(RecordingTracerTest, ScopeInstallsAndRestoresTheFactoryAndDropsTheObject) {
  // Gives the scope a known empty factory to save, which the last check expects to find again.
  setTracerFactory(nullptr);
  {
    // The inner block ends the object's life before the checks below, which look at what its
    // destructor leaves behind.
    RecordingTracers tracers;
    StartTracer("Marlowick");
    EXPECT_THAT(tracers.lines(), ElementsAre("StartTrace\tMarlowick"));
  }
  EXPECT_EQ(gTracer, nullptr);
  EXPECT_FALSE(tracerFactory());
}

}  // namespace
}  // namespace marlowick
