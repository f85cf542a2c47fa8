// No silent no-ops: keywords the component does not know are warned of before anything runs,
// records a command passed over after the call; --strict turns either into a failed run.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/host.hpp"
#include "host_run.hpp"
#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

using test_files::splitLines;
using test_files::TempDir;
using test_host::HostRun;

// Text30 holds the revision names by which the calls find rows: T-1 and T-2 for the tasks, R-1 for
// the resource. The summary name DEMO-1 is the document ID. The link runs from T-1 to T-2, and the
// cases below depend on that direction.
constexpr const char* kWorld = R"({"projects": [{"name": "Demo.mpp", "fullName": "/plans/Demo.mpp",
    "summary": {"name": "DEMO-1"}, "start": "2025-01-06T08:00:00",
    "tasks": [{"uid": 1, "name": "Entwurf", "fields": {"Text30": "T-1"}},
              {"uid": 2, "name": "Prüfung", "fields": {"Text30": "T-2"},
               "predecessors": [{"uid": 1}]}],
    "resources": [{"uid": 1, "name": "Zofia", "fields": {"Text30": "R-1"}}]}]})";

// Runs the calls as a script file against kWorld and returns the exit code, the output and the
// messages. The calls are pasted between the brackets of "calls", so several are separated by
// commas. The options go between "run" and the script's path.
HostRun runScript(const std::string& calls, std::vector<std::string> options = {}) {
  TempDir dir;
  const std::string script = dir.write(
      "s.json", std::string(R"({"application": )") + kWorld + R"(, "calls": [)" + calls + "]}");
  std::vector<std::string> args{"run"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(script);
  std::istringstream in;
  std::ostringstream out, err;
  const int code = runHost(args, in, out, err);
  // The script's folder is gone after the run: messages are compared without it.
  std::string said = err.str();
  // The loop ends because the replacement "s.json" cannot contain the full path it stands in for.
  for (size_t at; (at = said.find(script)) != std::string::npos;)
    said.replace(at, script.size(), "s.json");
  return {code, out.str(), said};
}

// A record of nine entries: the fixed keys of a task record.
std::string taskRecord(const std::string& name, const std::string& start = "1/6/2025 8:00 AM") {
  // Nine entries are just enough, as a task record is applied only with more than 8. Name and
  // start are pasted into the JSON as they are, so they must not contain quotes or backslashes. A
  // start that is no date makes a record that is found and long enough but has a value to refuse.
  return R"({"Dictionary": [["RevName", ")" + name + R"("], ["RevDes", "x"], ["TaskSDate", ")" +
         start +
         R"("], ["TaskEDate", "1/7/2025 5:00 PM"], ["TaskPriority", 500], ["TaskType", "Fixed Units"],
         ["TaskStatus", ""], ["TaskPntCpt", "0%"], ["TaskWBSCode", "1"]]})";
}

struct KeywordCase {
  // Becomes part of the test's name, so it must be unique in its list and use just letters, digits
  // and underscores.
  const char* name;
  const char* call;
  const char* warning;  // "" for none
};

class KeywordWarning : public testing::TestWithParam<KeywordCase> {};

// The harmless GetCurrentID comes first, so the call under test is number 2 and the warning has to
// count calls correctly. The run still ends with kExitRan: without --strict an unknown keyword is
// no failure.
TEST_P(KeywordWarning, IsOneLineNamingTheCallBeforeAnythingRuns) {
  const KeywordCase& c = GetParam();
  HostRun run = runScript(std::string(R"(["GetCurrentID"], )") + c.call);
  ASSERT_EQ(run.code, kExitRan) << run.err;
  // The whole error output is compared, so an extra line fails the test too. An empty warning has
  // the terminating zero as its first character, and then nothing at all may be written.
  EXPECT_EQ(run.err, *c.warning
                         ? std::string("marlowick: s.json: call 2: warning: ") + c.warning + "\n"
                         : std::string());
  EXPECT_EQ(splitLines(run.out).size(), 2u);  // both calls ran
}

// The two operations read their keyword differently, and the warnings follow that. GetValue trims
// blanks and takes what stands before a comma, so "  pm_tasks ,Text1" is a known keyword. SetValue
// does neither, so the same habits there make the call do nothing. Case is ignored by both. A
// suggestion is added when a known name is near, as SYNCTASK is to SYNCTASKS; FROBNICATE gets
// none. The keyword of GetAttribute is not checked.
INSTANTIATE_TEST_SUITE_P(
    Host, KeywordWarning,
    testing::Values(
        KeywordCase{"query_misspelt", R"(["GetValue", "ROOT", "PM_TASKZ"])",
                    "GetValue keyword \"PM_TASKZ\" is none of the component's, so the call does "
                    "nothing; did you mean PM_TASKS?"},
        KeywordCase{"command_misspelt", R"(["SetValue", "ROOT", "SYNCTASKS", null])",
                    "SetValue keyword \"SYNCTASKS\" is none of the component's, so the call does "
                    "nothing; did you mean SYNCTASK?"},
        KeywordCase{"command_far_off", R"(["SetValue", "ROOT", "FROBNICATE", null])",
                    "SetValue keyword \"FROBNICATE\" is none of the component's, so the call does "
                    "nothing"},
        KeywordCase{"command_with_blanks", R"(["SetValue", "ROOT", " SYNCTASK ", null])",
                    "SetValue keyword \" SYNCTASK \" has blanks around it, which SetValue does not "
                    "trim, so the call does nothing; write \"SYNCTASK\""},
        KeywordCase{
            "command_with_comma", R"(["SetValue", "ROOT", "SYNCTASK,Text1", null])",
            "SetValue keyword \"SYNCTASK,Text1\" goes on after a comma, which SetValue does "
            "not split at, so the call does nothing; write \"SYNCTASK\""},
        // What the operations read as their keyword is no warning.
        KeywordCase{"query_blanks_case_fields", R"(["GetValue", "ROOT", "  pm_tasks ,Text1"])", ""},
        KeywordCase{"command_lower_case", R"(["SetValue", "ROOT", "synctask", null])", ""},
        KeywordCase{"query_empty_is_the_operations_error", R"(["GetValue", "ROOT", " "])", ""},
        KeywordCase{"other_operation", R"(["GetAttribute", "ROOT", "PM_TASKZ", 0, 0])", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A script file is checked as a whole before it runs, so the second call's keyword also stops the
// valid first call: there is no output, and the warning's text ends in the reason for the refusal.
TEST(Host, StrictRefusesAScriptWithAnUnknownKeyword) {
  HostRun run = runScript(R"(["GetCurrentID"], ["GetValue", "ROOT", "PM_TASKZ"])", {"--strict"});
  EXPECT_EQ(run.code, kExitUsage);
  EXPECT_EQ(run.out, "");  // nothing ran
  EXPECT_EQ(run.err,
            "marlowick: s.json: call 2: GetValue keyword \"PM_TASKZ\" is none of the component's, "
            "so the call does nothing; did you mean PM_TASKS? (refused: --strict)\n");
}

TEST(Host, StrictRejectsALineWithAnUnknownKeywordAndGoesOn) {
  std::istringstream in("[\"GetValue\", \"ROOT\", \"PM_TASKZ\"]\n[\"GetCurrentID\"]\n");
  std::ostringstream out, err;
  EXPECT_EQ(runHost({"run", "--strict", "-"}, in, out, err), kExitUsage);
  const std::vector<std::string> lines = splitLines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 tests whether the text starts with the pattern, so the rest of the line
  // is left open.
  EXPECT_EQ(lines[0].rfind(R"({"line":1,"rejected":"GetValue keyword \"PM_TASKZ\")", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind(R"({"call":1,"op":"GetCurrentID")", 0), 0u) << lines[1];
}

// One call and the records it passes over. An empty list means that the whole call was applied,
// and then a strict run must succeed as well.
struct PassedOverCase {
  const char* name;
  std::string call;
  std::vector<std::string>
      warnings;  // after "marlowick: call 1 (SetValue \"KEYWORD\"): warning: passed over "
};

class PassedOver : public testing::TestWithParam<PassedOverCase> {};

// Each case runs twice, and --strict may change nothing but the exit code. That a record is passed
// over is known only once the call runs, so even a strict run answers the call first and reports
// the failure at its end.
TEST_P(PassedOver, IsWarnedOfAfterTheCallAndFailsAStrictRun) {
  const PassedOverCase& c = GetParam();
  for (bool strict : {false, true}) {
    HostRun run = runScript(
        c.call, strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{});
    EXPECT_EQ(run.code, strict && !c.warnings.empty() ? kExitUsage : kExitRan) << run.err;
    EXPECT_EQ(splitLines(run.out).size(), 1u);  // the call ran and was answered
    std::vector<std::string> said = splitLines(run.err);
    // Cuts each message down to what follows the marker. A line without the marker is some other
    // message and ends the test there, which also keeps the substr below from starting at npos.
    for (std::string& line : said) {
      const std::string marker = ": warning: passed over ";
      const size_t at = line.find(marker);
      ASSERT_NE(at, std::string::npos) << line;
      line = line.substr(at + marker.size());
    }
    // Compares number and order of the warnings as well as their text; for a call that was applied
    // in full, both lists must be empty.
    EXPECT_EQ(said, c.warnings);
  }
}

// The limits show in the numbers: a task record with 2 entries and a resource record with 1 are
// too short, and a relation array of three elements has upper bound 2 where 4 is needed. Document
// IDs are matched with case, so demo-1 does not find DEMO-1. In the removal list the blank element
// 0 is not reported and T-2 is found, which leaves T-9 at element 1. T-2^$&&$^T-1 names the link
// in the wrong direction. Both tasks already have revision names, so neither T-3 nor T-4 finds a
// row to fill.
INSTANTIATE_TEST_SUITE_P(
    Host, PassedOver,
    testing::Values(
        PassedOverCase{"task_record_too_short",
                       R"(["SetValue", "ROOT", "SYNCTASK", {"Dictionary": [["T-1", {"Dictionary":
                           [["RevName", "T-1"], ["RevDes", "y"]]}]]}])",
                       {"entry \"T-1\": the record has 2 entries; a task record is applied only "
                        "with more than 8, so nothing of it was written"}},
        PassedOverCase{"task_name_unknown",
                       R"(["SetValue", "ROOT", "SYNCTASK", {"Dictionary": [["T-9", )" +
                           taskRecord("T-9") + "]]}]",
                       {"entry \"T-9\": no task carries the revision name \"T-9\""}},
        PassedOverCase{"task_applied",
                       R"(["SetValue", "ROOT", "SYNCTASK", {"Dictionary": [["T-1", )" +
                           taskRecord("T-1") + "]]}]",
                       {}},
        PassedOverCase{"resource_record_too_short",
                       R"(["SetValue", "ROOT", "SYNCRES", {"Dictionary": [["R-1", {"Dictionary":
                           [["RevName", "R-1"]]}]]}])",
                       {"entry \"R-1\": the record has 1 entry; a resource record is applied "
                        "only with more than 2, so nothing of it was written"}},
        PassedOverCase{"project_id_unknown",
                       R"(["SetValue", "ROOT", "SYNCPROJ", {"Dictionary": [["demo-1", {"Dictionary":
                           [["RevName", "x"]]}]]}])",
                       {"entry \"demo-1\": no project of the document's family has the document "
                        "ID \"demo-1\""}},
        PassedOverCase{"removal_name_unknown",
                       R"(["SetValue", "ROOT", "REMOVETASK", {"Array": ["", "T-9", "T-2"]}])",
                       {"element 1: no task carries the revision name \"T-9\""}},
        PassedOverCase{"dependency_not_there",
                       R"(["SetValue", "ROOT", "REMOVETBOM", {"Array": ["", "T-2^$&&$^T-1"]}])",
                       {"element 1: the task \"T-2\" has no dependency to \"T-1\"; nothing was "
                        "removed"}},
        PassedOverCase{"more_names_than_unnamed_rows",
                       R"(["SetValue", "ROOT", "FILLEMPTYREVTASK", {"Array": ["", "T-3", "T-4"]}])",
                       {"the names at 1 to 2 were not written: no row was without a revision "
                        "name"}},
        PassedOverCase{"dependency_array_too_short",
                       R"(["SetValue", "ROOT", "SYNCTBOM", {"Dictionary": [["T-1^$&&$^T-2",
                           {"Array": ["T-1", "T-2", 1]}]]}])",
                       {"entry \"T-1^$&&$^T-2\": the relation's array has upper bound 2; a "
                        "dependency is written only with upper bound 4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The keyword is quoted as the script wrote it, in lower case, although it is matched without
// regard to case. The record is also too short, but the unknown name is what gets reported, so the
// lookup comes before the check of the length.
TEST(Host, APassedOverWarningNamesTheCallAndItsKeyword) {
  HostRun run = runScript(R"(["GetCurrentID"], ["SetValue", "ROOT", "synctask", {"Dictionary":
      [["T-9", {"Dictionary": [["RevName", "T-9"]]}]]}])");
  EXPECT_EQ(
      splitLines(run.err)[0],
      "marlowick: call 2 (SetValue \"synctask\"): warning: passed over entry \"T-9\": no task "
      "carries the revision name \"T-9\"");
}

// The value the application refused is named in the answer; number and message stay the
// component's.
TEST(Host, ARefusedValueIsNamedInTheErrorsDetail) {
  // T-1 exists and its record is long enough, so the call gets as far as setting the start date,
  // where the application refuses "x". The detail names the entry, the key and the value, which
  // the component's own message does not.
  HostRun run = runScript(R"(["SetValue", "ROOT", "SYNCTASK", {"Dictionary": [["T-1", )" +
                          taskRecord("T-1", "x") + "]]}]");
  EXPECT_EQ(run.out,
            R"({"call":1,"op":"SetValue","result":null,"error":{"number":1101,"message":"The )"
            R"(argument value is not valid.","detail":"entry \"T-1\": TaskSDate \"x\" was )"
            R"(refused"}})"
            "\n");
}

// The world is part of the case because the duplicate name needs one of its own. The error is JSON
// text that is compared letter by letter, so the order of its members matters.
struct RefusalCase {
  const char* name;
  std::string world;
  const char* call;
  const char* error;  // the error member of the answer
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

// These calls go through standard input with the world in a file of its own, unlike the script
// files above. The exit code stays kExitRan, since an error answered by the component is a result
// and not a failed run.
TEST_P(Refusal, NamesWhatWasRefusedNextToTheComponentsError) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  const std::string world = dir.write("w.json", c.world);
  std::string call = c.call;  // one line of standard input
  // The raw strings break their calls over several lines, and each line of input would be read as
  // a call. The breaks lie between JSON tokens, so blanks in their place do not change the value.
  std::replace(call.begin(), call.end(), '\n', ' ');
  std::istringstream in(call + "\n");
  std::ostringstream out, err;
  ASSERT_EQ(runHost({"run", "--world", world, "-"}, in, out, err), kExitRan) << err.str();
  const std::string line = out.str();
  // Taking the rest of the line from "error" on and expecting just the closing brace after it also
  // checks that error is the last member of the answer.
  const size_t at = line.find(R"("error":)");
  ASSERT_NE(at, std::string::npos) << line;
  EXPECT_EQ(line.substr(at), std::string(R"("error":)") + c.error + "}\n");
}

// Two tasks carry T-1: the lookup keeps the first and records 457 for the second.
const std::string kTwinWorld = R"({"projects": [{"name": "Twins.mpp", "summary": {"name": "TW"},
    "tasks": [{"uid": 1, "name": "a", "fields": {"Text30": "T-1"}},
              {"uid": 2, "name": "b", "fields": {"Text30": "T-1"}}]}]})";

// The empty dictionary in the duplicate case shows that the error comes from collecting the tasks
// by name, before any record is looked at. The entries a to f bring their record to nine, past the
// limit of 8, so that TaskSDate is reached at all. The relation array has five elements, upper
// bound 4, and is accepted as a dependency; its third element, 9, is the type that is refused.
INSTANTIATE_TEST_SUITE_P(
    Host, Refusal,
    testing::Values(
        RefusalCase{"attribute_given_an_array", kWorld,
                    R"(["SetAttribute", "ROOT", "Client", 0, 0, {"Array": [1]}])",
                    R"({"number":1101,"message":"The argument value is not valid.",)"
                    R"("detail":"the attribute \"Client\" was refused the value an Array"})"},
        RefusalCase{"duplicate_revision_name", kTwinWorld,
                    R"(["SetValue", "ROOT", "SYNCTASK", {"Dictionary": []}])",
                    R"({"number":457,"message":"This key is already associated with an element )"
                    R"(of this collection","detail":"two tasks carry the revision name \"T-1\""})"},
        RefusalCase{"record_value_without_text", kWorld,
                    R"(["SetValue", "ROOT", "SYNCTASK", {"Dictionary": [["T-1", {"Dictionary": [
                        ["RevName", "T-1"], ["RevDes", "x"], ["TaskSDate", {"Collection": []}],
                        ["a", 1], ["b", 2], ["c", 3], ["d", 4], ["e", 5], ["f", 6]]}]]}])",
                    R"({"number":438,"message":"Object doesn't support this property or method",)"
                    R"("detail":"entry \"T-1\": )"
                    R"(TaskSDate holds an object, which has no text"})"},
        RefusalCase{"project_record", kWorld,
                    R"(["SetValue", "ROOT", "SYNCPROJ", {"Dictionary": [["DEMO-1", {"Dictionary": [
                        ["RevName", "DEMO-1"], ["RevDes", ""], ["ProjSDate", "someday"],
                        ["ProjEDate", ""], ["ProjPriority", 500]]}]]}])",
                    R"({"number":1101,"message":"The argument value is not valid.",)"
                    R"("detail":"entry \"DEMO-1\": ProjSDate \"someday\" was refused"})"},
        RefusalCase{"dependency_type", kWorld,
                    R"(["SetValue", "ROOT", "SYNCTBOM", {"Dictionary": [["T-1^$&&$^T-2",
                        {"Array": ["T-1", "T-2", {"Integer": 9}, "2", {"Integer": 2}]}]]}])",
                    R"({"number":1101,"message":"The argument value is not valid.",)"
                    R"("detail":"entry \"T-1^$&&$^T-2\": the type \"9\" was refused"})"},
        // An error that is no refusal of a value has no detail.
        RefusalCase{"document_not_open", kWorld, R"(["GetFileName", "NOPE"])",
                    R"({"number":91,"message":"Object variable or With block variable not set"})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick::cli
