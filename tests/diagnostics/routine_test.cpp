// The routine frame: entry line, ClearError, body, exit line; the error path on any failure; the
// trace object failing inside the error path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "common/convert.hpp"
#include "diagnostics/error_state.hpp"
#include "diagnostics/routine.hpp"
#include "diagnostics/trace.hpp"
#include "support/recording_tracer.hpp"

namespace marlowick {
namespace {

using ::testing::ElementsAre;

// Gives each routine test a cleared error state and a running tracer whose log starts empty. Both
// are global, so the destructor clears the error state again for whatever test follows.
class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() {
    ClearError();
    StartTracer("Marlowick");
    log().clear();
  }
  ~RoutineTest() override { ClearError(); }

  // Hands out a writable log from a const method, because tests empty it and plan failures on it.
  TraceLog& log() const { return tracers_.log(); }
  std::vector<std::string> lines() const { return tracers_.lines(); }

  RecordingTracers tracers_;
};

// A routine that sets its result in two steps, the second of which may fail.
int countTasks(const std::function<void()>& secondStep) {
  // The second argument is the starting result, which the body changes through a reference.
  // Whatever the body has stored when it fails is what the routine returns: 1 if it stops before
  // the last assignment, 2 if it completes.
  return routine("MSProjCountTasks", 0, [&](int& count) {
    count = 1;
    Trace(TraceInfo, "first step done");
    secondStep();
    count = 2;
  });
}

TEST_F(RoutineTest, SucceedingRoutineTracesEntryBodyAndExitAndClearsTheError) {
  // A stale error from earlier work. The frame clears it on entry, so a routine that succeeds
  // leaves no error behind.
  gErrNumber = 13;
  gErrDescription = "Type mismatch";
  EXPECT_EQ(countTasks([] {}), 2);
  EXPECT_FALSE(HasError());
  EXPECT_EQ(gErrDescription, "");
  EXPECT_THAT(lines(), ElementsAre("WriteIn\tMSProjCountTasks", "WriteInfo\tfirst step done",
                                   "WriteOut\tMSProjCountTasks"));
}

// The exception ends in the frame: the caller gets the value 1 and has to ask HasError to learn of
// the failure. The exit line is still written, after the error pair, so entry and exit lines stay
// matched.
TEST_F(RoutineTest, FailingRoutineLogsExitsAndReturnsThePartialResult) {
  int result = countTasks([] { throw AutomationError(91); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gErrNumber, 91);
  EXPECT_FALSE(pendingError().has_value()) << "only the captured copy remains";
  EXPECT_THAT(lines(),
              ElementsAre("WriteIn\tMSProjCountTasks", "WriteInfo\tfirst step done",
                          "WriteError\tErrNo: 91",
                          "WriteError\tErrMsg: Object variable or With block variable not set",
                          "WriteOut\tMSProjCountTasks"));
}

TEST_F(RoutineTest, CallerLoggingAfterAFailedRoutineWritesTheSamePairAgain) {
  countTasks([] { throw AutomationError(53, "File not found"); });
  // Removes the lines the routine wrote itself, so that the pair below comes from the caller's
  // LogError alone.
  log().clear();
  ASSERT_TRUE(HasError());
  LogError();
  EXPECT_THAT(lines(), ElementsAre("WriteError\tErrNo: 53", "WriteError\tErrMsg: File not found"));
}

TEST_F(RoutineTest, OuterRoutineContinuesAfterAFailedInnerOneAndKeepsItsError) {
  std::string outer = routine("MSProjOuter", std::string(), [&](std::string& r) {
    countTasks([] { throw AutomationError(9); });
    // The inner error must be read before another routine is called, since each routine clears the
    // state on entry. Here it still holds the 9 left by countTasks.
    r = HasError() ? "inner failed" : "inner succeeded";
    Trace(TraceInfo, r);
  });
  EXPECT_EQ(outer, "inner failed");
  EXPECT_EQ(gErrNumber, 9) << "nothing clears the state at the end of a routine";
  EXPECT_THAT(lines(), ElementsAre("WriteIn\tMSProjOuter", "WriteIn\tMSProjCountTasks",
                                   "WriteInfo\tfirst step done", "WriteError\tErrNo: 9",
                                   "WriteError\tErrMsg: Subscript out of range",
                                   "WriteOut\tMSProjCountTasks", "WriteInfo\tinner failed",
                                   "WriteOut\tMSProjOuter"));
}

// The inner frame has already swallowed the 13, so the outer body simply runs on. An error nobody
// looks at is lost once the next routine starts.
TEST_F(RoutineTest, InnerFailureLeftUnhandledDoesNotFailTheOuterRoutine) {
  routine("MSProjOuter", [] {
    countTasks([] { throw AutomationError(13); });
    routine("MSProjNext", [] {});  // clears the error state at its start
  });
  EXPECT_FALSE(HasError());
}

// A way to fail, with the number and text the frame has to turn it into.
struct FailureCase {
  const char* name;
  std::function<void()> fail;
  int32_t number;
  const char* text;
};

class RoutineFailureTest : public RoutineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RoutineFailureTest, EveryFailureBecomesANumberedError) {
  countTasks(GetParam().fail);
  EXPECT_EQ(gErrNumber, GetParam().number);
  EXPECT_EQ(gErrDescription, GetParam().text);
  // The number line is written before the text line, hence index 0.
  EXPECT_EQ(log().texts("WriteError")[0], "ErrNo: " + std::to_string(GetParam().number));
}

// An AutomationError keeps its number and text and bad_alloc becomes 7. Other exceptions, even a
// thrown int, become 51 with a fixed text, so the "vector" of out_of_range does not reach the
// description.
INSTANTIATE_TEST_SUITE_P(
    Failures, RoutineFailureTest,
    ::testing::Values(FailureCase{"AutomationError",
                                  [] { throw AutomationError(-2147023174, "RPC failed"); },
                                  -2147023174, "RPC failed"},
                      FailureCase{"BadAlloc", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
                      FailureCase{"StdException", [] { throw std::out_of_range("vector"); }, 51,
                                  "Internal error"},
                      FailureCase{"Anything", [] { throw 42; }, 51, "Internal error"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Trace call in the body raises after count was set to 1, so the second step is not reached
// and 1 is returned. The failing call leaves no WriteInfo line in the log.
TEST_F(RoutineTest, TraceObjectFailureInTheBodyTakesTheErrorPath) {
  log().failCall("WriteInfo", 1, 1001, "trace busy");
  EXPECT_EQ(countTasks([] {}), 1);
  EXPECT_EQ(gErrNumber, 1001);
  EXPECT_THAT(lines(), ElementsAre("WriteIn\tMSProjCountTasks", "WriteError\tErrNo: 1001",
                                   "WriteError\tErrMsg: trace busy", "WriteOut\tMSProjCountTasks"));
}

TEST_F(RoutineTest, TraceObjectFailureAtEntryOrExitTakesTheErrorPath) {
  // Either call fails once, and each time the frame goes through the error path and ends with an
  // exit line.
  for (const char* operation : {"WriteIn", "WriteOut"}) {
    SCOPED_TRACE(operation);
    log().clear();
    // Removes the failure planned in the previous round, so each round has exactly one planned
    // failure.
    log().clearFailures();
    log().failCall(operation, 1, 1002, "trace busy");
    countTasks([] {});
    EXPECT_EQ(gErrNumber, 1002);
    EXPECT_EQ(log().texts("WriteError"),
              (std::vector<std::string>{"ErrNo: 1002", "ErrMsg: trace busy"}));
    // In the WriteOut round the first attempt fails and is not recorded. The single entry is the
    // second attempt, made after the error pair was logged.
    EXPECT_EQ(log().texts("WriteOut"), std::vector<std::string>{"MSProjCountTasks"});
  }
}

// When the error itself cannot be written, the frame gives up and throws TracerFailure. Outer
// frames let it pass instead of treating it as a failed body, so neither routine writes an exit
// line.
TEST_F(RoutineTest, TraceObjectFailureInTheErrorPathLeavesEveryFrame) {
  log().failCall("WriteError", 1, 1003, "trace gone");
  bool outerBodyFinished = false;
  try {
    routine("MSProjOuter", [&] {
      countTasks([] { throw AutomationError(91); });
      outerBodyFinished = true;
    });
    FAIL() << "TracerFailure expected";
  } catch (const TracerFailure& failure) {
    // The failure carries the trace object's error 1003, not the 91 that the body raised first.
    EXPECT_EQ(failure.error().number(), 1003);
    EXPECT_EQ(failure.error().description(), "trace gone");
  }
  // Shows that countTasks did not return normally this time, unlike with other failures.
  EXPECT_FALSE(outerBodyFinished);
  EXPECT_FALSE(pendingError().has_value());
  EXPECT_THAT(lines(), ElementsAre("WriteIn\tMSProjOuter", "WriteIn\tMSProjCountTasks",
                                   "WriteInfo\tfirst step done"));
}

// ignoringErrors holds back ordinary failures, but a TracerFailure must get through it, and it
// leaves nothing pending that a later CaptureError could pick up.
TEST_F(RoutineTest, TracerFailurePassesThroughIgnoringErrors) {
  auto statement = [] { throw TracerFailure(AutomationError(1004, "x")); };
  EXPECT_THROW(ignoringErrors(statement), TracerFailure);
  EXPECT_FALSE(pendingError().has_value());
}

TEST_F(RoutineTest, RoutineWithExitWritesTheExitLabelOfTheResultOnBothPaths) {
  auto lookUp = [](bool fail) {
    return routineWithExit(
        "MSProjGetTaskRef", std::string("none"),
        [fail](std::string& ref) {
          // Set before the throw, so both paths end with the same result. The exit label is
          // composed from the result at that moment, which is why the failed call also shows T12
          // and not "none".
          ref = "T12";
          if (fail) throw AutomationError(424);
        },
        [](const std::string& ref) { return "MSProjGetTaskRef = " + ref; });
  };
  EXPECT_EQ(lookUp(false), "T12");
  EXPECT_EQ(lookUp(true), "T12");
  EXPECT_EQ(log().texts("WriteOut"),
            (std::vector<std::string>{"MSProjGetTaskRef = T12", "MSProjGetTaskRef = T12"}));
}

// An exit line composed from the result may fail (a value with no text, such as Nothing): the
// frame still returns the result, logs the failure once and writes the plain label as its exit.
TEST_F(RoutineTest, AnExitLineThatCannotBeComposedStillClosesTheFrame) {
  for (bool bodyFails : {false, true}) {
    SCOPED_TRACE(bodyFails ? "the body failed too" : "only the exit line failed");
    log().clear();
    Variant result;
    // The starting result is Nothing and the body leaves it so. CStr raises on it, which makes
    // composing the exit line fail in both rounds.
    EXPECT_NO_THROW(result = routineWithExit(
                        "MSProjGetProperty", Variant::nothing(),
                        [bodyFails](Variant&) {
                          if (bodyFails) throw AutomationError(424);
                        },
                        [](const Variant& v) { return "MSProjGetProperty: " + CStr(v); }));
    EXPECT_TRUE(result.isNothing());
    EXPECT_NE(gErrNumber, 0);
    // Two lines are one pair of number and text. When the body failed too, there were two failures
    // but still a single pair.
    EXPECT_EQ(log().texts("WriteError").size(), 2u);
    EXPECT_EQ(log().texts("WriteOut"), std::vector<std::string>{"MSProjGetProperty"});
  }
}

// Unlike CStr, which raises on Nothing, textOf gives an empty string for Nothing, Empty and
// arrays. That makes it fit for trace lines, where a value without text should not cause a new
// failure.
TEST(TextOf, IsTheTextOfAValueAndEmptyForValuesWithoutOne) {
  const struct {
    Variant value;
    std::string text;
  } cases[] = {
      {Variant("Budget"), "Budget"},
      {Variant(int32_t{12}), "12"},
      {Variant(true), "True"},
      {Variant(2.5), "2.5"},
      {Variant(), ""},
      {Variant::nothing(), ""},
      {Variant(Array{0, {Variant(1)}}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(textOf(c.value), c.text) << typeName(c.value);
}

// A swallowed failure is kept as pending and does not touch the state, so HasError stays false
// until CaptureError copies it. The return value tells at once whether the statement succeeded.
TEST_F(RoutineTest, IgnoringErrorsLeavesTheFailurePendingForALaterCapture) {
  EXPECT_TRUE(ignoringErrors([] {}));
  EXPECT_FALSE(CaptureError());
  EXPECT_FALSE(ignoringErrors([] { throw AutomationError(457); }));
  EXPECT_FALSE(HasError()) << "not captured yet";
  EXPECT_TRUE(CaptureError());
  EXPECT_EQ(gErrNumber, 457);
}

// Without the ClearError the pending failure would be captured by later code that has nothing to
// do with it.
TEST_F(RoutineTest, ClearErrorDropsAnIgnoredFailure) {
  ignoringErrors([] { throw std::bad_alloc(); });
  ClearError();
  EXPECT_FALSE(CaptureError());
}

// A body that wants to react to an ignored failure has to capture it before it ends. Afterwards
// the frame has dropped it, and it was neither logged nor made the routine's error.
TEST_F(RoutineTest, APendingIgnoredFailureIsGoneOnceTheRoutineReturns) {
  routine("MSProjTry", [] { ignoringErrors([] { throw AutomationError(5); }); });
  EXPECT_FALSE(CaptureError());
  EXPECT_THAT(log().texts("WriteError"), ::testing::IsEmpty());
}

// The tracer is optional: the partial result and the captured number are the same as with one
// running.
TEST_F(RoutineTest, RoutinesRunWithoutATracer) {
  StopTracer();
  EXPECT_EQ(countTasks([] { throw AutomationError(6); }), 1);
  EXPECT_EQ(gErrNumber, 6);
}

}  // namespace
}  // namespace marlowick
