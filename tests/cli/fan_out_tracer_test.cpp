// FanOutTracer: every call reaches every target, even past a failing one.
#include "cli/fan_out_tracer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/automation_error.hpp"
#include "support/recording_tracer.hpp"

namespace marlowick::cli {
namespace {

using ::testing::ElementsAre;

// The null between the two targets has to be skipped without stopping the calls after it. Both
// logs are compared with one list, which fixes the order of the calls as well as their number.
TEST(FanOutTracerTest, ForwardsEveryCallToEveryTargetInOrder) {
  auto first = std::make_shared<TraceLog>(), second = std::make_shared<TraceLog>();
  FanOutTracer tracer({std::make_shared<RecordingTracer>(first), nullptr,
                       std::make_shared<RecordingTracer>(second)});
  tracer.StartTrace("Marlowick");
  tracer.WriteIn("in");
  tracer.WriteInfo("info");
  tracer.WriteOut("out");
  tracer.WriteError("error");
  tracer.WriteWarning("warning");
  tracer.BeginTiming("Open");
  tracer.EndTiming("Open");
  tracer.WriteFatal("fatal");
  tracer.WriteDebug("debug");
  tracer.StopTrace();
  std::vector<std::string> expected = {
      "StartTrace\tMarlowick", "WriteIn\tin",           "WriteInfo\tinfo",   "WriteOut\tout",
      "WriteError\terror",     "WriteWarning\twarning", "BeginTiming\tOpen", "EndTiming\tOpen",
      "WriteFatal\tfatal",     "WriteDebug\tdebug",     "StopTrace\t"};
  EXPECT_EQ(first->lines(), expected);
  EXPECT_EQ(second->lines(), expected);
}

TEST(FanOutTracerTest, RaisesTheFirstFailureAfterCallingEveryTarget) {
  auto first = std::make_shared<TraceLog>(), second = std::make_shared<TraceLog>(),
       third = std::make_shared<TraceLog>();
  // Two targets fail with different numbers, so the check for 75 tells the first failure from a
  // later one that replaced it.
  first->failCall("WriteIn", 1, 75, "disk full");
  second->failCall("WriteIn", 1, 5, "later");
  FanOutTracer tracer({std::make_shared<RecordingTracer>(first),
                       std::make_shared<RecordingTracer>(second),
                       std::make_shared<RecordingTracer>(third)});
  try {
    tracer.WriteIn("x");
    // FAIL returns from the test and throws nothing, so the catch below cannot swallow it when
    // WriteIn raises no error.
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.number(), 75);
  }
  // The third target comes after both failing ones; its line proves that the error is held back
  // until the remaining targets have been called.
  EXPECT_THAT(third->lines(), ElementsAre("WriteIn\tx"));
}

}  // namespace
}  // namespace marlowick::cli
