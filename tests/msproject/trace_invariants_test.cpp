// The trace checker the fault sweep relies on: it must accept every well-formed trace and name
// the first broken rule of each kind of broken one.
#include "msproject/trace_invariants.hpp"

#include <gtest/gtest.h>

namespace marlowick {
namespace {

using testing::traceViolation;

// Table-driven check of traceViolation: each row of kCases pairs a list of trace lines with the
// exact text expected back, and a single parameterized test compares the two. Small helpers build
// the lines by kind, so that a row reads like a trace. Positions in the expected texts count from
// 0, and whatever is still open when the trace runs out is reported under "end:" instead of a
// line. A new rule therefore needs a row here, not a new test body.
struct TraceCase {
  // Becomes part of the gtest test name, so it must be unique in the table and hold letters,
  // digits and underscores only.
  const char* name;
  std::vector<TraceLine> lines;
  const char* violation;  // "" for a trace that keeps every rule
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of TraceCase;
// without it a failure would print the struct as raw bytes.
void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

TraceLine in(const char* label) { return {"WriteIn", label}; }
// An exit may add text to its label after a colon: "MSProjGetProperty: Title=Bridge" closes
// "MSProjGetProperty", while "MSProjGetProperty" does not close "MSProjGet".
TraceLine out(const char* label) { return {"WriteOut", label}; }
TraceLine begin(const char* label) { return {"BeginTiming", label}; }
TraceLine end(const char* label) { return {"EndTiming", label}; }
// Error lines are accepted in pairs only, a numeric "ErrNo: " line and directly after it an
// "ErrMsg: " line, whose message may be empty.
TraceLine error(const char* text) { return {"WriteError", text}; }
TraceLine info(const char* text) { return {"WriteInfo", text}; }

const TraceCase kCases[] = {
    {"empty", {}, ""},
    {"failed_operation",
     {{"StartTrace", "Marlowick"},
      in("Integration.CADintegr2_Close"),
      begin("Close"),
      in("MSProjConnect"),
      out("MSProjConnect"),
      in("MSProjCloseDocument"),
      info("Closing File: /p.mpp"),
      error("ErrNo: -2147417848"),
      error("ErrMsg: gone"),
      out("MSProjCloseDocument"),
      error("ErrNo: -2147417848"),
      error("ErrMsg: gone"),
      end("Close"),
      out("Integration.CADintegr2_Close"),
      {"StopTrace", ""}},
     ""},
    {"composed_exit_lines",
     {in("Integration.CADintegr2_SetAttribute"), in("MSProjGetProperty"),
      out("MSProjGetProperty: Title=Bridge"),
      out("Integration.CADintegr2_SetAttribute : ID, name:X")},
     ""},
    {"empty_error_message", {error("ErrNo: 0"), error("ErrMsg: ")}, ""},
    {"exit_of_another_routine",
     {in("A"), in("B"), out("A"), out("B")},
     "line 2: exit \"A\" does not close the entry \"B\" of line 1"},
    {"exit_extending_the_label_without_colon",
     {in("MSProjGet"), out("MSProjGetProperty")},
     "line 1: exit \"MSProjGetProperty\" does not close the entry \"MSProjGet\" of line 0"},
    {"exit_with_nothing_open", {out("A")}, "line 0: exit \"A\" with nothing open"},
    {"entry_never_closed",
     {in("A"), in("B"), out("B")},
     "end: the entry \"A\" of line 0 is not closed"},
    {"timing_never_ended", {in("A"), begin("T")}, "end: the timing \"T\" of line 1 is not closed"},
    {"exit_inside_an_open_timing",
     {in("A"), begin("T"), out("A"), end("T")},
     "line 2: exit \"A\" does not close the timing \"T\" of line 1"},
    {"timing_ended_under_another_label",
     {begin("Open"), end("Close")},
     "line 1: end of timing \"Close\" does not close the timing \"Open\" of line 0"},
    {"timing_ended_outside_its_entry",
     {begin("T"), in("A"), end("T"), out("A")},
     "line 2: end of timing \"T\" does not close the entry \"A\" of line 1"},
    {"timing_ended_twice",
     {begin("T"), end("T"), end("T")},
     "line 2: end of timing \"T\" with nothing open"},
    {"number_without_message",
     {in("A"), error("ErrNo: 5"), out("A")},
     "line 1: \"ErrNo: 5\" is not followed by its ErrMsg line"},
    {"number_last", {error("ErrNo: 5")}, "line 0: \"ErrNo: 5\" is not followed by its ErrMsg line"},
    {"message_without_number",
     {error("ErrMsg: Overflow")},
     "line 0: error line \"ErrMsg: Overflow\" outside a pair"},
    {"message_before_number",
     {error("ErrMsg: Overflow"), error("ErrNo: 6")},
     "line 0: error line \"ErrMsg: Overflow\" outside a pair"},
    {"pair_split_by_another_line",
     {error("ErrNo: 6"), info("x"), error("ErrMsg: Overflow")},
     "line 0: \"ErrNo: 6\" is not followed by its ErrMsg line"},
    {"number_that_is_no_number",
     {error("ErrNo: six"), error("ErrMsg: Overflow")},
     "line 0: error line \"ErrNo: six\" outside a pair"},
};

class TraceInvariants : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceInvariants, NameTheFirstBrokenRule) {
  EXPECT_EQ(traceViolation(GetParam().lines), GetParam().violation);
}

// The lambda's parameter hides the info() helper above within its body.
INSTANTIATE_TEST_SUITE_P(Traces, TraceInvariants, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
