// PrettyTracer: the readable call tree, checked against a golden text with a scripted clock.
#include "cli/pretty_tracer.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace marlowick::cli {
namespace {

using std::chrono::nanoseconds;

// The cases pin rounding to the nearest microsecond with halves going up: 1234499 ns stays at
// 1.234 ms, 1234500 ns becomes 1.235 ms, and 999999 ns carries over to 1.000 ms. Large values stay
// in milliseconds rather than turning into seconds, and -7 ns prints without a minus sign.
TEST(FormatElapsedTest, MillisecondsWithThreeDecimals) {
  struct Case {
    long long ns;
    const char* text;
  } cases[] = {{0, "0.000 ms"},
               {499, "0.000 ms"},
               {500, "0.001 ms"},
               {1234499, "1.234 ms"},
               {1234500, "1.235 ms"},
               {999999, "1.000 ms"},
               {2000000000, "2000.000 ms"},
               {-7, "0.000 ms"}};
  for (const Case& c : cases) EXPECT_EQ(formatElapsed(nanoseconds(c.ns)), c.text) << c.ns;
}

class PrettyTracerTest : public ::testing::Test {
 protected:
  // Each reading of the clock advances it by the next step.
  PrettyTracer tracer{out, [this] { return now += nanoseconds(1'234'567); }};
  std::ostringstream out;
  nanoseconds now{0};
};

// Open lasts exactly one clock step, 1,234,567 ns, shown as 1.235 ms. The seven lines written
// between its begin and end must therefore not read the clock, or the time would grow. WriteIn
// deepens the indent after its own line and WriteOut takes it back before its line; timings leave
// it alone.
TEST_F(PrettyTracerTest, WritesANestedRunAsAnIndentedTree) {
  tracer.StartTrace("Marlowick");
  tracer.WriteIn("Integration.CADintegr2_Open");
  tracer.BeginTiming("Open");
  tracer.WriteIn("MSProjConnect");
  tracer.WriteInfo("ReadOnly = False");
  tracer.WriteError("ErrNo: 91");
  tracer.WriteError("ErrMsg: Object variable or With block variable not set");
  tracer.WriteWarning("w");
  tracer.WriteFatal("f");
  tracer.WriteDebug("d");
  tracer.WriteOut("MSProjConnect");
  tracer.EndTiming("Open");
  tracer.WriteOut("Integration.CADintegr2_Open");
  tracer.StopTrace();
  EXPECT_EQ(out.str(),
            "--- Marlowick: trace started ---\n"
            "> Integration.CADintegr2_Open\n"
            "  time  Open: started\n"
            "  > MSProjConnect\n"
            "    info  ReadOnly = False\n"
            "    ERROR ErrNo: 91\n"
            "    ERROR ErrMsg: Object variable or With block variable not set\n"
            "    warn  w\n"
            "    fatal f\n"
            "    debug d\n"
            "  < MSProjConnect\n"
            "  time  Open: 1.235 ms\n"
            "< Integration.CADintegr2_Open\n"
            "--- Marlowick: trace stopped ---\n");
}

// WriteOut with nothing entered must not push the depth below zero, or the later lines would lose
// their place. A is left open on purpose: StopTrace prints at the margin and resets the depth, so
// the info line after it is not indented. The stop line carries no name because StartTrace was not
// called.
TEST_F(PrettyTracerTest, UnbalancedCallsStayAtDepthZeroAndNeverThrow) {
  tracer.WriteOut("Integration.Class_Terminate");
  tracer.WriteOut("again");
  tracer.EndTiming("Close");
  tracer.WriteIn("A");
  tracer.StopTrace();
  tracer.WriteInfo("after the stop");
  EXPECT_EQ(out.str(),
            "< Integration.Class_Terminate\n"
            "< again\n"
            "time  Close: not started\n"
            "> A\n"
            "--- trace stopped ---\n"
            "info  after the stop\n");
}

// Open timings of one label behave as a stack, and Other, still running, does not get in the way.
// The first end spans clocks 2 to 4, two steps or 2,469,134 ns; the second spans 1 to 5, four
// steps or 4,938,268 ns. The third finds no open Sync left.
TEST_F(PrettyTracerTest, NestedTimingsOfOneLabelMatchTheLatestBegin) {
  tracer.BeginTiming("Sync");   // clock 1
  tracer.BeginTiming("Sync");   // clock 2
  tracer.BeginTiming("Other");  // clock 3
  tracer.EndTiming("Sync");     // clock 4: from 2
  tracer.EndTiming("Sync");     // clock 5: from 1
  tracer.EndTiming("Sync");
  EXPECT_EQ(out.str(),
            "time  Sync: started\n"
            "time  Sync: started\n"
            "time  Other: started\n"
            "time  Sync: 2.469 ms\n"
            "time  Sync: 4.938 ms\n"
            "time  Sync: not started\n");
}

// CRLF counts as one break, as do a lone LF and a lone CR. The continuation indent is the depth
// plus the width of the tag: 2 + 6 for "info  ", 2 + 2 for "> ".
TEST_F(PrettyTracerTest, LineBreaksInATextContinueUnderItsFirstCharacter) {
  tracer.WriteIn("R");
  tracer.WriteInfo("one\r\ntwo\nthree\rfour");
  tracer.WriteIn("multi\nline");
  EXPECT_EQ(out.str(),
            "> R\n"
            "  info  one\n"
            "        two\n"
            "        three\n"
            "        four\n"
            "  > multi\n"
            "    line\n");
}

}  // namespace
}  // namespace marlowick::cli
