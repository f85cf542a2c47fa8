// The host program through runHost: trace file, state file, standard input, the example.
#include "cli/host.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "sim/world.hpp"
#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

using nlohmann::json;
using test_files::readText;
using test_files::splitLines;
using test_files::TempDir;

constexpr const char* kWorld = R"({"projects": [{"name": "Demo.mpp", "fullName": "/plans/Demo.mpp",
    "summary": {"name": "DEMO-1"}, "start": "2025-01-06T08:00:00",
    "tasks": [{"uid": 1, "name": "Entwurf", "fields": {"Text30": "T-1"}},
              {"uid": 2, "name": "Prüfung", "predecessors": [{"uid": 1, "lag": 480}]}],
    "resources": [{"uid": 1, "name": "Zofia Wójcik"}]}]})";

struct HostRun {
  int code;
  std::string out, err;
};

HostRun host(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  int code = runHost(args, in, out, err);
  return {code, out.str(), err.str()};
}

TEST(Host, TraceFileHoldsEveryTraceObjectCallInOrder) {
  TempDir dir;
  std::string script = dir.write("s.json", R"({"calls": [["Backup", "x"], ["Create"]]})");
  HostRun run = host({"run", "--trace", dir.file("trace.txt"), script});
  ASSERT_EQ(run.code, kExitRan) << run.err;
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
  std::string script = dir.write(
      "s.json", std::string(R"({"application": )") + kWorld + R"(, "calls": [["GetCurrentID"]]})");
  HostRun run = host({"run", script, "--state", dir.file("state.json")});
  ASSERT_EQ(run.code, kExitRan) << run.err;
  auto reloaded = sim::World::loadFile(dir.file("state.json"));
  EXPECT_EQ(reloaded->save(), sim::World::load(json::parse(kWorld))->save());
}

TEST(Host, NoApplicationWritesANullState) {
  TempDir dir;
  std::string script = dir.write("s.json", R"({"calls": []})");
  ASSERT_EQ(host({"run", script, "--state", dir.file("state.json")}).code, kExitRan);
  EXPECT_EQ(json::parse(readText(dir.file("state.json"))), nullptr);
}

TEST(Host, AWorldFileIsNamedRelativeToTheScript) {
  TempDir dir;
  dir.write("world.json", kWorld);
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
  LineByLine(std::vector<std::string> lines, const std::ostringstream& out)
      : lines_(std::move(lines)), out_(out) {}
  std::vector<size_t> answeredBefore;

 protected:
  int_type underflow() override {
    if (next_ == lines_.size()) return traits_type::eof();
    answeredBefore.push_back(splitLines(out_.str()).size());
    current_ = lines_[next_++] + "\n";
    setg(current_.data(), current_.data(), current_.data() + current_.size());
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
  EXPECT_EQ(input.answeredBefore, (std::vector<size_t>{0, 1, 1, 2}));
  std::vector<std::string> lines = splitLines(out.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(json::parse(lines[1])["result"], json::parse(R"({"Long": 429})"));
  EXPECT_EQ(json::parse(lines[2])["call"], 3);
}

TEST(Host, ABadLineOnStandardInputEndsTheRunAfterTheCallsBeforeIt) {
  HostRun run =
      host({"run", "-"}, "[\"Backup\", \"x\"]\n[\"Bakup\", \"x\"]\n[\"Backup\", \"x\"]\n");
  EXPECT_EQ(run.code, kExitUsage);
  EXPECT_EQ(splitLines(run.out).size(), 1u);
  EXPECT_NE(run.err.find("call 2 (line 2): unknown operation \"Bakup\""), std::string::npos)
      << run.err;
}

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

TEST(Host, AFaultOfTheWorldShowsInTheAnswerOfTheCallThatMeetsIt) {
  TempDir dir;
  std::string script = dir.write("s.json", R"({"application": {
      "projects": [{"name": "Demo.mpp", "fullName": "/plans/Demo.mpp"}],
      "faults": [{"member": "Project.FullName", "call": 2, "number": 1004,
                  "message": "Disk not ready"}]},
    "calls": [["GetFileName", "ROOT"], ["GetFileName", "ROOT"], ["GetFileName", "ROOT"]]})");
  HostRun run = host({"run", script});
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
  ASSERT_EQ(lines.size(), script["calls"].size());
  bool someFailure = false;
  for (const std::string& line : lines) {
    json answer = json::parse(line);
    EXPECT_FALSE(answer.contains("failed")) << line;
    someFailure |= answer["error"]["number"] != 0;
  }
  EXPECT_EQ(json::parse(lines[0])["error"]["number"], 0) << "the first call attaches";
  EXPECT_TRUE(someFailure) << "the example shows a failing call";
}

}  // namespace
}  // namespace marlowick::cli
