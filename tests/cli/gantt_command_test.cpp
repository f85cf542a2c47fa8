// marlowick gantt and run --gantt: what they draw, and the command lines they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/host.hpp"
#include "host_run.hpp"
#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

using test_host::host;
using test_host::HostRun;

namespace fs = std::filesystem;
using test_files::readText;
using test_files::TempDir;

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(GanttCommand, DrawsAWorldAProjectOfItOrAProjectFile) {
  TempDir dir;
  const std::string world = MARLOWICK_EXAMPLES "/footbridge.json";
  struct Case {
    std::vector<std::string> input;
    size_t projects;
    std::string title;
  };
  // The footbridge world holds three projects, and --project narrows the chart to one, matching
  // its name without regard to case. A project file in place of a world gives a chart of that
  // project alone.
  const Case cases[] = {
      {{world}, 3, "Footbridge.xml"},
      {{world, "--project", "steelwork.XML"}, 1, "Steelwork.xml"},
      {{MARLOWICK_EXAMPLES "/footbridge/Foundations.xml"}, 1, "Foundations.xml"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"gantt"};
    args.insert(args.end(), c.input.begin(), c.input.end());
    // The same chart file is named in each round, so an existing chart has to be replaced without
    // complaint.
    args.insert(args.end(), {"-o", dir.file("chart.svg")});
    HostRun run = host(args);
    ASSERT_EQ(run.code, kExitRan) << run.err;
    const std::string svg = readText(dir.file("chart.svg"));
    // The fill colour stands for one project each, so drawing anything else in this colour would
    // break the count.
    EXPECT_EQ(count(svg, "fill=\"#e4e8ee\""), c.projects) << c.input[0];
    EXPECT_NE(svg.find(">" + c.title + " <tspan"), std::string::npos) << c.input[0];
  }
}

// A wrong command line or an unknown project gives kExitUsage, while an input file that cannot be
// opened gives kExitFile.
TEST(GanttCommand, RefusesWhatItCannotDraw) {
  TempDir dir;
  const std::string world = dir.write("w.json", R"({"projects": [{"name": "A.mpp"}]})");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {{"gantt", world}, kExitUsage, "gantt needs -o FILE"},
      {{"gantt", "-o", dir.file("c.svg")}, kExitUsage, "gantt needs a world or a project file"},
      {{"gantt", world, "-o", world}, kExitUsage, "is the input; it would be overwritten"},
      {{"gantt", world, "--project", "B", "-o", dir.file("c.svg")},
       kExitUsage,
       "holds no project B (it holds A.mpp)"},
      {{"gantt", dir.file("none.xml"), "-o", dir.file("c.svg")}, kExitFile, "cannot open"},
      {{"gantt", world, "--colour", "-o", dir.file("c.svg")},
       kExitUsage,
       "unknown option --colour"},
  };
  for (const Case& c : cases) {
    HostRun run = host(c.args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Checked after the last case: none of the refused commands may leave a chart behind, not even
  // an empty one.
  EXPECT_FALSE(fs::exists(dir.file("c.svg")));
}

TEST(GanttCommand, ARunDrawsItsChangesMarked) {
  TempDir dir;
  // The world stands in the script itself instead of a file name. Its task carries T-1 in Text30,
  // the name the SYNCTASK entry is keyed by. The record moves the task by one week, from 3–7 March
  // to 10–14 March, and keeps its name.
  const std::string script = dir.write("s.json", R"({"application": {"projects": [{
      "name": "Plan.mpp", "summary": {"name": "PLAN"}, "tasks": [
        {"uid": 1, "name": "Survey", "start": "2025-03-03T08:00:00", "finish": "2025-03-07T17:00:00",
         "fields": {"Text30": "T-1"}}]}]},
    "calls": [["SetValue", "ROOT", "SYNCTASK", {"Dictionary": [["T-1", {"Dictionary": [
      ["RevName", "T-1"], ["RevDes", "Survey"], ["TaskSDate", "3/10/2025 8:00:00 AM"],
      ["TaskEDate", "3/14/2025 5:00:00 PM"], ["TaskPriority", 500], ["TaskType", "Fixed Units"],
      ["TaskStatus", ""], ["TaskPntCpt", "0%"], ["TaskWBSCode", "1"]]}]]}]]})");
  // The chart is written although this is a dry run, which holds back the project files but not
  // the outputs asked for.
  HostRun run = host({"run", "--dry-run", "--gantt", dir.file("chart.svg"), script});
  ASSERT_EQ(run.code, kExitRan) << run.err;
  const std::string svg = readText(dir.file("chart.svg"));
  // One ghost for uid 1 shows that the old dates are drawn once beside the new ones; the "~"
  // before the name below marks the task as changed.
  EXPECT_EQ(count(svg, "class=\"ghost\" data-uid=\"1\""), 1u) << "the old dates as a ghost";
  EXPECT_NE(svg.find(">~ Survey<"), std::string::npos);
}

}  // namespace
}  // namespace marlowick::cli
