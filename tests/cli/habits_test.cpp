// The habits of a well-made tool: suggestions for options, "--", flags that take no value, a
// hint when no world is given, and answers in the formats people and jq read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/host.hpp"
#include "host_run.hpp"
#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

using test_files::TempDir;
using test_host::host;
using test_host::HostRun;

// Gives whole command lines to the host in the test's own process and compares exit code, standard
// output and standard error, mostly as exact text. Slips in the options must end in a usage error
// that names the slip and, where one is close, the option meant. The format tests share one small
// world: formatted writes it to a temporary file, passes the calls as standard input and hands
// back the run for comparison.
TEST(Host, ACommandLineSlipIsToldWhatWasMeant) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"run", "--wrld", "w.json", "-"}, "unknown option --wrld; did you mean --world?"},
      {{"run", "--strikt", "-"}, "unknown option --strikt; did you mean --strict?"},
      {{"run", "--trace-pretty=yes", "-"},
       "--trace-pretty takes no value (got --trace-pretty=yes)"},
      {{"run", "--strict=1", "-"}, "--strict takes no value (got --strict=1)"},
      {{"run", "--format", "tabel", "-"},
       "--format is typed, objects or table, not tabel; did you mean table?"},
      {{"run", "--format"}, "--format needs a format"},
      {{"run", "--", "a.json", "b.json"}, "one script at a time (got a.json and b.json)"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args[1]);
    HostRun run = host(args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.err, "marlowick: " + message + "\nsee marlowick run --help\n");
  }
}

TEST(Host, TwoDashesEndTheOptions) {
  TempDir dir;
  // The script's file is named like an option, yet behind "--" it must be taken as the script and
  // run.
  dir.write("--strict", R"({"calls": [["GetCurrentID"]]})");
  std::vector<std::string> args{"run", "--", dir.file("--strict")};
  HostRun run = host(args);
  EXPECT_EQ(run.code, kExitRan) << run.err;
  // Finding the text at position 0 makes this a check of the beginning; the rest of the answer is
  // left open.
  EXPECT_EQ(run.out.rfind(R"({"call":1,"op":"GetCurrentID")", 0), 0u) << run.out;
}

// Both calls need an application, but the hint must appear once, which the comparison of the whole
// error text proves. The exit code stays kExitRan, because an error recorded by a call belongs to
// its answer and does not make the run fail.
TEST(Host, NoWorldOnStandardInputGetsAHintOnce) {
  HostRun run = host({"run", "-"}, "[\"GetFileName\", \"ROOT\"]\n[\"GetFileName\", \"ROOT\"]\n");
  EXPECT_EQ(run.code, kExitRan);
  EXPECT_EQ(run.err,
            "marlowick: hint: no application is running, so every operation that attaches records "
            "429; give a world with --world FILE (or \"application\" in a script)\n");
}

// The first task has a Text30, which the answers show as RevName. The second has none, so its
// RevName is empty and it is the one that EMPTYREVTASKNAMES lists.
constexpr const char* kWorld = R"({"projects": [{"name": "Demo.mpp", "fullName": "/plans/Demo.mpp",
    "summary": {"name": "DEMO-1"}, "start": "2025-01-06T08:00:00",
    "tasks": [{"uid": 1, "name": "Entwurf", "fields": {"Text30": "T-1"}},
              {"uid": 2, "name": "Prüfung", "predecessors": [{"uid": 1, "lag": 480}]}]}]})";

// The folder has to exist only while the host runs: the returned HostRun holds its output as
// strings of its own and does not depend on the world file.
HostRun formatted(const std::string& format, const std::string& calls) {
  TempDir dir;
  const std::string world = dir.write("w.json", kWorld);
  return host({"run", "--world", world, "--format", format, "-"}, calls);
}

TEST(Host, ObjectsFormatWritesRecordsAsJsonObjects) {
  HostRun run = formatted("objects", "[\"GetValue\", \"ROOT\", \"PM_TASKS\"]\n");
  ASSERT_EQ(run.code, kExitRan) << run.err;
  // Compared as text and not as parsed JSON, so the order of the keys is checked too: it is the
  // record's own, with RevName first, not alphabetical. The priority stays a number, while the
  // percentage is text.
  EXPECT_EQ(run.out, R"({"call":1,"op":"GetValue","result":[{"RevName":"T-1","RevDes":"Entwurf",)"
                     R"("TaskSDate":"2025-01-06T08:00:00","TaskEDate":"2025-01-06T17:00:00",)"
                     R"("TaskPriority":500,"TaskType":"Fixed Units","TaskStatus":"Future Task",)"
                     R"("TaskPntCpt":"0%","TaskWBSCode":""},{"RevName":"","RevDes":"Prüfung",)"
                     R"("TaskSDate":"2025-01-06T08:00:00","TaskEDate":"2025-01-06T17:00:00",)"
                     R"("TaskPriority":500,"TaskType":"Fixed Units","TaskStatus":"Future Task",)"
                     R"("TaskPntCpt":"0%","TaskWBSCode":""}],"error":{"number":0,"message":""}})"
                     "\n");
}

// Four calls cover the shapes a result can take here: a list of records, a list of plain values,
// an empty result and a single text.
TEST(Host, TableFormatLinesRecordsUpInColumns) {
  HostRun run = formatted("table",
                          "[\"GetValue\", \"ROOT\", \"PM_TASKS\"]\n"
                          "[\"GetValue\", \"ROOT\", \"EMPTYREVTASKNAMES\"]\n"
                          "[\"GetReferences\", \"ROOT\", 0, 0]\n"
                          "[\"GetFileName\", \"ROOT\"]\n");
  ASSERT_EQ(run.code, kExitRan) << run.err;
  // Widths count characters, not bytes: "Prüfung" takes 8 bytes in UTF-8 but gets a rule of 7
  // dashes, and the column after it still lines up. An empty last cell leaves no trailing spaces,
  // so the rows end at "0%". Plain values get one column headed "value", and a single row is
  // counted as "1 row".
  EXPECT_EQ(
      run.out,
      "call 1 GetValue: 2 rows, error 0\n"
      "RevName  RevDes   TaskSDate            TaskEDate            TaskPriority  TaskType     "
      "TaskStatus   TaskPntCpt  TaskWBSCode\n"
      "-------  -------  -------------------  -------------------  ------------  -----------  "
      "-----------  ----------  -----------\n"
      "T-1      Entwurf  2025-01-06T08:00:00  2025-01-06T17:00:00  500           Fixed Units  "
      "Future Task  0%\n"
      "         Prüfung  2025-01-06T08:00:00  2025-01-06T17:00:00  500           Fixed Units  "
      "Future Task  0%\n"
      "call 2 GetValue: 1 row, error 0\n"
      "value\n"
      "-------\n"
      "Prüfung\n"
      "call 3 GetReferences: 0 rows, error 0\n"  // an empty Dictionary: no columns
      // no list of records: the line of the objects format
      "{\"call\":4,\"op\":\"GetFileName\",\"result\":\"/plans/Demo.mpp\","
      "\"error\":{\"number\":0,\"message\":\"\"}}\n");
}

}  // namespace
}  // namespace marlowick::cli
