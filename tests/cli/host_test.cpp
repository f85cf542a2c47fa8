// The host program through runHost: trace file, state file, standard input, the example.
#include "cli/host.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>

#include "cli/arguments.hpp"
#include "host_run.hpp"
#include "sim/model/world.hpp"
#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

using test_host::host;
using test_host::HostRun;

using nlohmann::json;
using test_files::readText;
using test_files::splitLines;
using test_files::TempDir;

// Runs whole command lines through runHost and checks the answers, exit codes, messages and the
// files left behind. Tests that need files work in a temporary folder of their own, so they can
// compare what was there before a run with what is there after it. Most pass standard input as one
// finished text; LineByLine instead feeds it line by line and watches the answers grow. The plan
// here serves as an inline application, as a world file and as the measure for a saved state.
constexpr const char* kWorld = R"({"projects": [{"name": "Demo.mpp", "fullName": "/plans/Demo.mpp",
    "summary": {"name": "DEMO-1"}, "start": "2025-01-06T08:00:00",
    "tasks": [{"uid": 1, "name": "Entwurf", "fields": {"Text30": "T-1"}},
              {"uid": 2, "name": "Prüfung", "predecessors": [{"uid": 1, "lag": 480}]}],
    "resources": [{"uid": 1, "name": "Zofia Wójcik"}]}]})";

TEST(Host, TraceFileHoldsEveryTraceObjectCallInOrder) {
  TempDir dir;
  // Object 1 exists without a Create, so Backup goes to it; the Create then makes object 2, whose
  // start appears in the middle of the trace.
  std::string script = dir.write("s.json", R"({"calls": [["Backup", "x"], ["Create"]]})");
  HostRun run = host({"run", "--trace", dir.file("trace.txt"), script});
  ASSERT_EQ(run.code, kExitRan) << run.err;
  // The whole list is compared, so a missing, extra or reordered line fails. A tab separates the
  // trace object's method from its argument, and for StopTrace nothing follows the tab.
  EXPECT_EQ(splitLines(readText(dir.file("trace.txt"))),
            (std::vector<std::string>{
                "StartTrace\tMarlowick",
                "WriteIn\tIntegration.Class_Initialize",
                "WriteOut\tIntegration.Class_Initialize",
                "WriteIn\tIntegration.CADintegr2_Backup",
                "WriteOut\tIntegration.CADintegr2_Backup",
                // object 2 replaces the trace object without stopping the first
                "StartTrace\tMarlowick",
                "WriteIn\tIntegration.Class_Initialize",
                "WriteOut\tIntegration.Class_Initialize",
                // object 1 released after the last call; it stops the trace for both
                "WriteIn\tIntegration.Class_Terminate",
                "WriteIn\tMSProjDisConnect",
                "WriteOut\tMSProjDisConnect",
                "WriteOut\tIntegration.Class_Terminate",
                "StopTrace\t",
            }));
}

TEST(Host, StateFileReloadsAsTheSameWorld) {
  TempDir dir;
  // The world is pasted in as the value of "application", so the script holds it inline and needs
  // no second file.
  std::string script = dir.write(
      "s.json", std::string(R"({"application": )") + kWorld + R"(, "calls": [["GetCurrentID"]]})");
  HostRun run = host({"run", script, "--state", dir.file("state.json")});
  ASSERT_EQ(run.code, kExitRan) << run.err;
  auto reloaded = sim::World::loadFile(dir.file("state.json"));
  // Both sides are loaded and saved again before the comparison. kWorld leaves out many values, so
  // comparing its text with the state file would fail on whatever the saving writes out in full.
  EXPECT_EQ(reloaded->save(), sim::World::load(json::parse(kWorld))->save());
}

// Without an application the state file is still written and holds the JSON value null, so a
// reader finds a file that parses.
TEST(Host, NoApplicationWritesANullState) {
  TempDir dir;
  std::string script = dir.write("s.json", R"({"calls": []})");
  ASSERT_EQ(host({"run", script, "--state", dir.file("state.json")}).code, kExitRan);
  EXPECT_EQ(json::parse(readText(dir.file("state.json"))), nullptr);
}

TEST(Host, AWorldFileIsNamedRelativeToTheScript) {
  TempDir dir;
  dir.write("world.json", kWorld);
  // The world is named without a folder and the test does not change the working directory, so the
  // file is found only if the name is resolved against the script's folder.
  std::string script =
      dir.write("s.json", R"({"application": "world.json", "calls": [["GetFileName", "ROOT"]]})");
  HostRun run = host({"run", script});
  ASSERT_EQ(run.code, kExitRan) << run.err;
  EXPECT_EQ(json::parse(run.out)["result"], "/plans/Demo.mpp");
}

// Hands out standard input one line at a time and notes, before each further line, how many
// answers were already written: each line must be answered before the next is read.
class LineByLine : public std::streambuf {
 public:
  // Keeps a reference to the output, which must be the very stream given to runHost and must
  // outlive this buffer.
  LineByLine(std::vector<std::string> lines, const std::ostringstream& out)
      : lines_(std::move(lines)), out_(out) {}
  // Gets one entry for each line handed out and none for the end of input.
  std::vector<size_t> answeredBefore;

 protected:
  // The stream calls this when the current line is used up, which is the moment the host asks for
  // more. The answers are counted first, so the entry shows what was written before the new line
  // could be seen.
  int_type underflow() override {
    if (next_ == lines_.size()) return traits_type::eof();
    answeredBefore.push_back(splitLines(out_.str()).size());
    // The line is kept in a member because the stream reads straight from this memory until the
    // next call. The added newline also gives an empty line one character, so current_[0] below is
    // part of the text.
    current_ = lines_[next_++] + "\n";
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    // The conversion keeps a byte above 127 from being taken for the end-of-file value where char
    // is signed.
    return traits_type::to_int_type(current_[0]);
  }

 private:
  std::vector<std::string> lines_;
  const std::ostringstream& out_;
  size_t next_ = 0;
  std::string current_;
};

TEST(Host, StandardInputIsAnsweredLineByLine) {
  std::ostringstream out, err;
  LineByLine input({R"(["GetFileName", "ROOT"])", "", R"(["GetErrorNumber"])", R"(["Create"])"},
                   out);
  std::istream in(&input);
  ASSERT_EQ(runHost({"run", "-"}, in, out, err), kExitRan) << err.str();
  // Nothing is answered before the first line and one answer stands before the blank one. The
  // blank line gets no answer, so there is still one before the third line and two before the
  // fourth.
  EXPECT_EQ(input.answeredBefore, (std::vector<size_t>{0, 1, 1, 2}));
  std::vector<std::string> lines = splitLines(out.str());
  ASSERT_EQ(lines.size(), 3u);
  // The first call found no application, and its error number 429 is still there for the next call
  // to read.
  EXPECT_EQ(json::parse(lines[1])["result"], json::parse(R"({"Long": 429})"));
  // Create stands on the fourth line but is call 3: blank lines do not count as calls.
  EXPECT_EQ(json::parse(lines[2])["call"], 3);
}

// A bad line is answered in the stream of answers and changes nothing: the run goes on, the
// objects are as before, and only the exit code remembers it.
TEST(Host, ABadLineOnStandardInputIsRejectedAndTheRunGoesOn) {
  // Seven lines: a good call, a misspelt operation, a blank line, text that is no JSON, a Create
  // with an argument too many, a call to an object not yet made, and a good Create. All but the
  // blank line are answered, which gives the six answers below.
  HostRun run = host({"run", "-"}, R"(["Backup", "x"]
["Bakup", "x"]

GetCurrentID
["Create", 1]
["@2", "GetCurrentID"]
["Create"]
)");
  EXPECT_EQ(run.code, kExitUsage);
  // Rejections belong to the stream of answers, so nothing may appear on standard error.
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines = splitLines(run.out);
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(json::parse(lines[0])["call"], 1);
  EXPECT_EQ(lines[1],
            R"({"line":2,"rejected":"unknown operation \"Bakup\"; did you mean Backup?"})");
  EXPECT_EQ(json::parse(lines[2])["line"], 4);
  EXPECT_EQ(json::parse(lines[2])["column"], 1);
  EXPECT_EQ(json::parse(lines[3])["line"], 5);
  // The raw string needs the delimiter x, because the expected text itself contains a closing
  // parenthesis followed by a quote, which would end a plain one.
  EXPECT_EQ(lines[4],
            R"x({"line":6,"rejected":"object 2 does not exist (no Create made it yet)"})x");
  // The rejected lines used up neither call numbers nor objects: after the Backup as call 1, this
  // Create is call 2, and it makes object 2 although an earlier Create was refused.
  EXPECT_EQ(lines[5],
            R"({"call":2,"op":"Create","result":{"Long":2},"error":{"number":0,"message":""}})");
}

// A blank line is no bad line, and input without a single call is a run like others: both end with
// kExitRan.
TEST(Host, OnlyGoodLinesOnStandardInputExitWithZero) {
  EXPECT_EQ(host({"run", "-"}, "[\"GetCurrentID\"]\n\n").code, kExitRan);
  EXPECT_EQ(host({"run", "-"}, "").code, kExitRan);
}

// The first call is good and the second has one argument too many. Since the script is checked as
// a whole before it runs, even the good call gets no answer and the trace file is not created. The
// message counts calls from 1.
TEST(Host, ABadScriptRunsNothing) {
  TempDir dir;
  std::string script =
      dir.write("s.json", R"({"calls": [["Backup", "x"], ["GetFileName", "ROOT", "extra"]]})");
  HostRun run = host({"run", "--trace", dir.file("trace.txt"), script});
  EXPECT_EQ(run.code, kExitUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "marlowick: " + script + ": call 2: GetFileName takes 1 argument, not 2\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("trace.txt")));
}

// An error is one line and a pointer to the help; the usage itself comes only when asked for.
TEST(Host, ACommandLineErrorIsOneLineAndAHint) {
  // Where the error lies decides which help is named: a wrong command points to the general help,
  // a mistake after "run" to the help of run. A suggestion appears only for a near miss, so "rnu"
  // gets one and "walk" does not. The spellings --state=x and --state y are the same option and
  // together count as given twice.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"walk"}, "marlowick: unknown command walk\nsee marlowick --help\n"},
      {{"rnu", "s.json"},
       "marlowick: unknown command rnu; did you mean run?\nsee marlowick --help\n"},
      {{"help", "me"}, "marlowick: help knows only run and gantt, not me\nsee marlowick --help\n"},
      {{"--version", "now"}, "marlowick: --version takes no arguments\nsee marlowick --help\n"},
      {{"run", "--fast", "s.json"}, "marlowick: unknown option --fast\nsee marlowick run --help\n"},
      {{"run"},
       "marlowick: run needs a script (a file, or - for standard input)\n"
       "see marlowick run --help\n"},
      {{"run", "a.json", "b.json"},
       "marlowick: one script at a time (got a.json and b.json)\nsee marlowick run --help\n"},
      {{"run", "-", "--state=x", "--state", "y"},
       "marlowick: --state is given twice\nsee marlowick run --help\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args[0]);
    HostRun run = host(args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.err, message);
    EXPECT_EQ(run.out, "");
  }
}

TEST(Host, HelpAndVersionGoToStandardOutput) {
  // Help wins over the rest of the line: with -h after a script's name the script is not run, and
  // it need not exist.
  const std::pair<std::vector<std::string>, std::string_view> cases[] = {
      {{"help"}, usageText()},
      {{"--help"}, usageText()},
      {{"-h"}, usageText()},
      {{"help", "run"}, runUsageText()},
      {{"run", "--help"}, runUsageText()},
      {{"run", "s.json", "-h"}, runUsageText()},
      {{"--version"}, versionText()},
  };
  for (const auto& [args, text] : cases) {
    SCOPED_TRACE(args.back());
    HostRun run = host(args);
    EXPECT_EQ(run.code, kExitRan);
    EXPECT_EQ(run.out, text);
    EXPECT_EQ(run.err, "");
  }
  // Nobody asked for help here, so the same text goes to standard error, and the exit code below
  // is that of a usage error.
  EXPECT_EQ(host({}).err, usageText()) << "a first try without a command shows the usage";
  EXPECT_EQ(host({}).code, kExitUsage);
  EXPECT_EQ(runUsageText().rfind("usage: marlowick run [OPTIONS] SCRIPT\n\nRuns a script", 0), 0u);
  EXPECT_NE(usageText().find("  --state FILE "), std::string::npos) << "the whole usage has run's";
  EXPECT_EQ(std::string(versionText()).rfind("marlowick ", 0), 0u);
}

// Outputs that would overwrite an input, or that cannot be written, are refused before anything
// runs: no answer line, and every file as it was.
TEST(Host, OutputsAreCheckedBeforeTheRun) {
  // The expected error may be a part of the message, since it is searched for and not compared
  // whole.
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after "run"; $D is the test's directory
    int code;
    std::string err;
  };
  // Two kinds of refusal with different exit codes: an output that is also an input or the other
  // output is a usage error, a path that cannot be written is a file error with the system's
  // reason. Clashes must be found by the file meant and not by the spelling, hence the detour
  // through sub/.. and the link.
  const Case cases[] = {
      {"state onto the script",
       {"--state", "$D/s.json", "$D/s.json"},
       kExitUsage,
       "marlowick: --state $D/s.json is the script; it would be overwritten\n"
       "see marlowick run --help\n"},
      {"state onto the script by another path",
       {"--state", "$D/./sub/../s.json", "$D/s.json"},
       kExitUsage,
       "is the script"},
      {"state onto the script through a link",
       {"--state", "$D/link.json", "$D/s.json"},
       kExitUsage,
       "is the script"},
      {"trace onto the script",
       {"--trace", "$D/s.json", "$D/s.json"},
       kExitUsage,
       "--trace $D/s.json is the script"},
      {"trace onto the state",
       {"--trace", "$D/out.json", "--state", "$D/out.json", "$D/s.json"},
       kExitUsage,
       "--trace $D/out.json is the --state file"},
      {"trace onto a new state",
       {"--trace", "$D/new.json", "--state", "$D/new.json", "$D/s.json"},
       kExitUsage,
       "is the --state file"},
      {"trace onto the world",
       {"--trace", "$D/world.json", "--world", "$D/world.json", "-"},
       kExitUsage,
       "--trace $D/world.json is the world"},
      {"state in a missing folder",
       {"--state", "$D/no/dir/state.json", "$D/s.json"},
       kExitFile,
       "marlowick: cannot write $D/no/dir/state.json: No such file or directory\n"},
      {"state below a file",
       {"--state", "$D/s.json/state.json", "$D/s.json"},
       kExitFile,
       "cannot write $D/s.json/state.json: Not a directory"},
      {"state onto a folder",
       {"--state", "$D/sub", "$D/s.json"},
       kExitFile,
       "cannot write $D/sub: Is a directory"},
      {"trace in a missing folder",
       {"--trace", "$D/no/t.txt", "--state", "$D/out.json", "$D/s.json"},
       kExitFile,
       "cannot write $D/no/t.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that no case meets files another one left or changed.
    TempDir dir;
    const std::string d = dir.path().string();
    // Replaces until no $D is left, so it ends only if the folder's own path does not contain $D.
    auto expand = [&](std::string text) {
      for (size_t p; (p = text.find("$D")) != std::string::npos;) text.replace(p, 2, d);
      return text;
    };
    const std::string script = R"({"calls": [["Backup", "x"]]})";
    dir.write("s.json", script);
    dir.write("world.json", kWorld);
    // An existing output with known content: if the check emptied it while testing whether it can
    // be written, the comparison below would show it.
    dir.write("out.json", "kept");
    std::filesystem::create_directory(dir.path() / "sub");
    // The link has a path of its own but leads to the script, so writing the state through it
    // would destroy the script.
    std::filesystem::create_symlink(dir.path() / "s.json", dir.path() / "link.json");
    std::vector<std::string> args{"run"};
    for (const std::string& arg : c.args) args.push_back(expand(arg));
    // The input matters for the case that reads its calls from "-"; its call must stay unanswered
    // like those of the scripts.
    HostRun run = host(args, "[\"Backup\", \"x\"]\n");
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(expand(c.err)), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "nothing ran";
    EXPECT_EQ(readText(dir.file("s.json")), script);
    EXPECT_EQ(readText(dir.file("out.json")), "kept");
    EXPECT_EQ(json::parse(readText(dir.file("world.json"))), json::parse(kWorld));
    // In the case of a new state neither output exists yet, so the clash has to be seen without a
    // file to look at, and the refusal must not leave one behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.json")));
  }
}

// The check opens an existing output without truncating it, and leaves no new file behind: a
// script found bad afterwards leaves the outputs as they were.
TEST(Host, ABadScriptLeavesTheOutputsAsTheyWere) {
  TempDir dir;
  std::string script = dir.write("s.json", R"({"calls": [["Bakup", "x"]]})");
  // One output exists and the other does not, so a single run shows both halves: the old content
  // is kept and no new trace file appears.
  dir.write("state.json", "earlier state");
  HostRun run =
      host({"run", "--state", dir.file("state.json"), "--trace", dir.file("t.txt"), script});
  EXPECT_EQ(run.code, kExitUsage);
  EXPECT_EQ(readText(dir.file("state.json")), "earlier state");
  EXPECT_FALSE(std::filesystem::exists(dir.file("t.txt")));
}

TEST(Host, AFaultOfTheWorldShowsInTheAnswerOfTheCallThatMeetsIt) {
  TempDir dir;
  // The fault is set for the second use of Project.FullName. Each GetFileName here uses the member
  // once, so the first call succeeds, the second gets error 1004 with an empty result, and the
  // third succeeds again.
  std::string script = dir.write("s.json", R"({"application": {
      "projects": [{"name": "Demo.mpp", "fullName": "/plans/Demo.mpp"}],
      "faults": [{"member": "Project.FullName", "call": 2, "number": 1004,
                  "message": "Disk not ready"}]},
    "calls": [["GetFileName", "ROOT"], ["GetFileName", "ROOT"], ["GetFileName", "ROOT"]]})");
  HostRun run = host({"run", script});
  // A fault met by a call is part of that call's answer and leaves the exit code of the run as it
  // is.
  ASSERT_EQ(run.code, kExitRan) << run.err;
  std::vector<std::string> lines = splitLines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  const json ok = json::parse(R"({"number": 0, "message": ""})");
  EXPECT_EQ(json::parse(lines[0])["result"], "/plans/Demo.mpp");
  EXPECT_EQ(json::parse(lines[0])["error"], ok);
  EXPECT_EQ(json::parse(lines[1])["result"], "");
  EXPECT_EQ(json::parse(lines[1])["error"],
            json::parse(R"({"number": 1004, "message": "Disk not ready"})"));
  EXPECT_EQ(json::parse(lines[2])["error"], ok);
}

TEST(Host, TheQuickStartExampleRuns) {
  HostRun run = host({"run", MARLOWICK_EXAMPLES "/quickstart.json"});
  ASSERT_EQ(run.code, kExitRan) << run.err;
  std::vector<std::string> lines = splitLines(run.out);
  json script = json::parse(readText(MARLOWICK_EXAMPLES "/quickstart.json"));
  // One answer for each call in the shipped script, so calls can be added to the example without
  // touching this test.
  ASSERT_EQ(lines.size(), script["calls"].size());
  bool someFailure = false;
  for (const std::string& line : lines) {
    json answer = json::parse(line);
    // An error number other than 0 is allowed and even wanted once, but no answer may carry the
    // key "failed".
    EXPECT_FALSE(answer.contains("failed")) << line;
    someFailure |= answer["error"]["number"] != 0;
  }
  EXPECT_EQ(json::parse(lines[0])["error"]["number"], 0) << "the first call attaches";
  EXPECT_TRUE(someFailure) << "the example shows a failing call";
}

// The example's project files are real: the file commands work on a copy of it as shipped.
TEST(Host, TheExampleFilesOpenSaveAndClose) {
  TempDir dir;
  namespace fs = std::filesystem;
  // Save writes to the project files, so the test works on a copy. The plan and its folder are
  // copied side by side to keep their places relative to each other.
  fs::copy_file(MARLOWICK_EXAMPLES "/footbridge.json", dir.file("footbridge.json"));
  // Without the recursive option this copies the files directly in the folder, but no folders
  // below it.
  fs::copy(MARLOWICK_EXAMPLES "/footbridge", dir.file("footbridge"));
  const std::string master = dir.file("footbridge/Footbridge.xml");
  // The order matters: read-only is set and taken back before Save, and SaveAs moves FB-FOUND to a
  // new file before the master is closed and opened again. The two GetFileName calls at the end
  // then show which files the projects go by.
  json calls = json::array({
      json::array({"SetReadOnly", "ROOT", true}),
      json::array({"SetReadOnly", "ROOT", false}),
      json::array({"Save", "ROOT"}),
      json::array({"SaveAs", "FB-FOUND", dir.file("Foundations-rev2.xml")}),
      json::array({"Close", master}),
      json::array({"Open", master, 0}),
      json::array({"GetFileName", "ROOT"}),
      json::array({"GetFileName", "FB-FOUND"}),
  });
  const std::string script =
      dir.write("s.json", json({{"application", "footbridge.json"}, {"calls", calls}}).dump());
  HostRun run = host({"run", script});
  ASSERT_EQ(run.code, kExitRan) << run.err;
  std::vector<std::string> lines = splitLines(run.out);
  ASSERT_EQ(lines.size(), calls.size());
  for (const std::string& line : lines) {
    EXPECT_EQ(json::parse(line)["error"]["number"], 0) << line;
  }
  // Indexes count from 0, so 6 and 7 are the answers to the two GetFileName calls. The master is
  // back under its old path, while FB-FOUND keeps the name given by SaveAs even after the
  // reopening.
  EXPECT_EQ(json::parse(lines[6])["result"], master);
  EXPECT_EQ(json::parse(lines[7])["result"], dir.file("Foundations-rev2.xml"));
}

}  // namespace
}  // namespace marlowick::cli
