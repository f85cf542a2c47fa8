// The error state: ClearError, HasError, CaptureError and LogError over the pending error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/error_state.hpp"
#include "diagnostics/trace.hpp"
#include "support/recording_tracer.hpp"

namespace marlowick {
namespace {

using ::testing::ElementsAre;

// Starts each test with an empty error state, a running tracer and an empty log. The error state
// and the tracer are global, so leftovers of an earlier test would otherwise show up here.
class ErrorStateTest : public ::testing::Test {
 protected:
  ErrorStateTest() {
    ClearError();
    StartTracer("Marlowick");
    // Drops the StartTrace line, so that lines() holds just what the test itself causes.
    tracers_.log().clear();
  }
  ~ErrorStateTest() override { ClearError(); }

  // Writes the captured number and text directly, without touching the pending error. This lets a
  // test set the two apart from each other.
  void setState(int32_t number, const std::string& description) {
    gErrNumber = number;
    gErrDescription = description;
  }
  std::vector<std::string> lines() const { return tracers_.lines(); }

  RecordingTracers tracers_;
};

TEST_F(ErrorStateTest, ClearErrorDropsStateAndPendingError) {
  setState(91, "Object variable or With block variable not set");
  // The state (91) and the pending error (13) are separate stores. ClearError has to empty both,
  // or the CaptureError at the end would bring 13 back.
  setPendingError(AutomationError(13));
  ClearError();
  EXPECT_EQ(gErrNumber, 0);
  EXPECT_EQ(gErrDescription, "");
  EXPECT_FALSE(pendingError().has_value());
  EXPECT_FALSE(CaptureError());
}

// The detail goes with the error into the state and out of it, and is never traced.
TEST_F(ErrorStateTest, TheDetailIsCapturedAndClearedWithTheError) {
  // The third argument is the detail. LogError captures it with the number and text but writes two
  // lines, neither of which contains it.
  setPendingError(AutomationError(457, "This key is taken", "key \"T-1\""));
  LogError();
  EXPECT_EQ(errorDetail(), "key \"T-1\"");
  EXPECT_EQ(recordedError().detail(), "key \"T-1\"");
  EXPECT_EQ(recordedError().number(), 457);
  EXPECT_THAT(lines(),
              ElementsAre("WriteError\tErrNo: 457", "WriteError\tErrMsg: This key is taken"));
  // Capturing 13 overwrites the whole earlier error. If the detail were left alone, "T-1" would
  // appear to belong to the type mismatch.
  setPendingError(AutomationError(13));
  CaptureError();
  EXPECT_EQ(errorDetail(), "");  // a later error without one
  setPendingError(AutomationError(5, "x", "more"));
  CaptureError();
  ClearError();
  EXPECT_EQ(errorDetail(), "");
}

// A text without a number is no error, and a negative number is one, so the test is "not zero"
// rather than "greater than zero".
TEST_F(ErrorStateTest, HasErrorLooksOnlyAtTheNumber) {
  setState(0, "left-over text");
  EXPECT_FALSE(HasError());
  setState(-1, "");
  EXPECT_TRUE(HasError());
}

// One row gives the state before, the pending error if there is one, and the state expected after
// CaptureError.
struct CaptureCase {
  const char* name;
  int32_t earlierNumber;  // the state before
  const char* earlierText;
  // When false, pendingNumber and pendingText are not used.
  bool pending;
  int32_t pendingNumber;
  const char* pendingText;
  int32_t number;  // the state after
  const char* text;
};

class CaptureErrorTest : public ErrorStateTest,
                         public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureErrorTest, CopiesOnlyAPendingNonZeroError) {
  const CaptureCase& c = GetParam();
  setState(c.earlierNumber, c.earlierText);
  if (c.pending) setPendingError(AutomationError(c.pendingNumber, c.pendingText));
  // The result tells whether the state holds an error afterwards, not whether something was
  // copied. EarlierStaysWithoutPending copies nothing and still returns true because 424 remains.
  EXPECT_EQ(CaptureError(), c.number != 0);
  EXPECT_EQ(gErrNumber, c.number);
  EXPECT_EQ(gErrDescription, c.text);
  EXPECT_TRUE(lines().empty()) << "CaptureError traces nothing";
}

// PendingZeroIsIgnored starts from 9 "kept" with a pending 0 "zero". The zero must not replace the
// earlier error, so 9 and its text survive and the call returns true.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureErrorTest,
    ::testing::Values(CaptureCase{"NothingAtAll", 0, "", false, 0, "", 0, ""},
                      CaptureCase{"PendingIsCopied", 0, "", true, 53, "File not found", 53,
                                  "File not found"},
                      CaptureCase{"PendingReplacesEarlier", 91, "old", true, 13, "Type mismatch",
                                  13, "Type mismatch"},
                      CaptureCase{"EarlierStaysWithoutPending", 424, "Object required", false, 0,
                                  "", 424, "Object required"},
                      CaptureCase{"PendingZeroIsIgnored", 9, "kept", true, 0, "zero", 9, "kept"},
                      CaptureCase{"NegativeNumber", 0, "", true, -2147221164,
                                  "Class not registered", -2147221164, "Class not registered"}),
    [](const auto& info) { return std::string(info.param.name); });

// An AutomationError built from a number alone brings its standard text, which is what the second
// line shows.
TEST_F(ErrorStateTest, LogErrorCapturesThenWritesThePair) {
  setPendingError(AutomationError(91));
  LogError();
  EXPECT_EQ(gErrNumber, 91);
  EXPECT_THAT(lines(), ElementsAre("WriteError\tErrNo: 91",
                                   "WriteError\tErrMsg: Object variable or With block variable "
                                   "not set"));
}

// The pair is written even without an error, so a caller that wants silence has to ask HasError
// first.
TEST_F(ErrorStateTest, LogErrorWithNothingWritesZeroAndEmptyMessage) {
  LogError();
  EXPECT_THAT(lines(), ElementsAre("WriteError\tErrNo: 0", "WriteError\tErrMsg: "));
}

TEST_F(ErrorStateTest, LogErrorWritesNegativeNumbersWithTheirSign) {
  setPendingError(AutomationError(-2147467259, "Automation error"));
  LogError();
  EXPECT_THAT(lines(), ElementsAre("WriteError\tErrNo: -2147467259",
                                   "WriteError\tErrMsg: Automation error"));
}

TEST_F(ErrorStateTest, LogErrorAgainWritesTheSamePairFromTheKeptState) {
  setPendingError(AutomationError(53, "File not found"));
  LogError();
  // Removes the pending error but leaves the captured state. The second LogError therefore has
  // nothing to capture and writes 53 again from that state.
  clearPendingError();
  LogError();
  EXPECT_THAT(lines(), ElementsAre("WriteError\tErrNo: 53", "WriteError\tErrMsg: File not found",
                                   "WriteError\tErrNo: 53", "WriteError\tErrMsg: File not found"));
}

TEST_F(ErrorStateTest, LogErrorWithoutTracerStillCaptures) {
  StopTracer();
  // Stopping writes a StopTrace line of its own, so the log is emptied after StopTracer and not
  // before.
  tracers_.log().clear();
  setPendingError(AutomationError(6));
  LogError();
  // Capturing does not depend on the tracer: number and text arrive although no line is written.
  EXPECT_EQ(gErrNumber, 6);
  EXPECT_EQ(gErrDescription, "Overflow");
  EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace marlowick
