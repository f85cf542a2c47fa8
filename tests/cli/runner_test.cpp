// The runner: results, the error state after each call, objects by number, failed host calls.
#include "cli/runner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_tracer.hpp"

namespace marlowick::cli {
namespace {

using json = OrderedJson;

constexpr const char* kWorld = R"({"projects": [{"name": "Demo.mpp", "fullName": "/plans/Demo.mpp",
    "summary": {"name": "DEMO-1"}, "tasks": [{"name": "Design"}]}]})";

class RunnerTest : public ::testing::Test {
 protected:
  // Runs the calls against the world (null: no application), every trace object recording into
  // log. The output lines.
  std::vector<json> run(const std::string& calls, const std::string& world = "null") {
    // The world is pasted in as JSON text, so the default "null" becomes a JSON null and not a
    // string.
    Script script =
        parseScript(R"({"application": )" + world + R"(, "calls": )" + calls + "}", ".");
    // The factory holds its own copy of the shared pointer, so all the trace objects of a run
    // write to one log, which the test can still read after the runner is gone.
    Runner runner(script.world, [log = log] { return std::make_shared<RecordingTracer>(log); });
    std::vector<json> lines;
    // start() gives a line when creating object 1 fails, and finish() gives lines for releases
    // that fail. A run without either has exactly one line per call.
    if (auto line = runner.start()) lines.push_back(*line);
    for (const Call& call : script.calls) lines.push_back(runner.run(call));
    for (const OrderedJson& line : runner.finish()) lines.push_back(line);
    return lines;
  }

  // Failures must be set here before run(), because object 1 is already created, and traced,
  // inside start().
  std::shared_ptr<TraceLog> log = std::make_shared<TraceLog>();
};

// The two equal readings show that GetErrorNumber does not reset the state it reports: 429 is
// still there for the second reading and for GetErrorMessage after it.
TEST_F(RunnerTest, WithNoApplicationTheErrorStateHoldsTheAttachFailure) {
  std::vector<json> lines = run(
      R"([["GetFileName", "ROOT"], ["GetErrorNumber"], ["GetErrorNumber"], ["GetErrorMessage"]])");
  const std::string error =
      R"("error":{"number":429,"message":"ActiveX component can't create object"})";
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].dump(), R"({"call":1,"op":"GetFileName","result":"",)" + error + "}");
  EXPECT_EQ(lines[1].dump(),
            R"({"call":2,"op":"GetErrorNumber","result":{"Long":429},)" + error + "}");
  EXPECT_EQ(lines[2].dump(),
            R"({"call":3,"op":"GetErrorNumber","result":{"Long":429},)" + error + "}");
  EXPECT_EQ(lines[3]["result"], "ActiveX component can't create object");
}

// NOPE names no open document and leaves 91; the next call succeeds and must report number 0 with
// an empty message, not the old error.
TEST_F(RunnerTest, ASuccessfulCallClearsTheErrorState) {
  std::vector<json> lines = run(R"([["GetFileName", "NOPE"], ["GetFileName", "ROOT"]])", kWorld);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["error"]["number"], 91);
  EXPECT_EQ(lines[1]["result"], "/plans/Demo.mpp");
  EXPECT_EQ(lines[1]["error"], json::parse(R"({"number": 0, "message": ""})"));
}

// start() has already made object 1, so the first Create answers 2. Both creations wrote
// StartTrace, while the single StopTrace comes from releasing object 2.
TEST_F(RunnerTest, CreateReleaseAndAddressing) {
  std::vector<json> lines = run(
      R"([["Create"], ["@2", "GetCurrentID"], ["@2", "Release"], ["@1", "GetCurrentID"]])", kWorld);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["op"], "Create");
  EXPECT_EQ(lines[0]["result"], json::parse(R"({"Long": 2})"));
  EXPECT_EQ(lines[1]["result"], "ROOT");
  EXPECT_EQ(lines[2]["op"], "Release");
  EXPECT_EQ(lines[2]["result"], nullptr);
  // Object 1 still works after object 2 is gone, but the trace object went with it.
  EXPECT_EQ(lines[3]["result"], "ROOT");
  EXPECT_EQ(lines[3]["error"]["number"], 0);
  std::vector<std::string> trace = log->lines();
  EXPECT_EQ(log->texts("StartTrace").size(), 2u);
  EXPECT_EQ(log->texts("StopTrace").size(), 1u);
  // StopTrace is still the last entry although object 1 was called afterwards and released at the
  // end, so neither of these reached the log.
  EXPECT_EQ(trace.back(), "StopTrace\t");
}

// Without an application GetFileName ends in its error path, and the first WriteError there raises
// 70. That error leaves the call itself, so the line has "failed" in place of "result" but still
// shows the error state.
TEST_F(RunnerTest, ATraceObjectFailingInAnErrorPathFailsTheCall) {
  log->failCall("WriteError", 1, 70, "Permission denied", true);
  std::vector<json> lines = run(R"([["GetFileName", "ROOT"], ["Backup", "x"]])");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]["failed"], json::parse(R"({"number": 70, "message": "Permission denied"})"));
  EXPECT_FALSE(lines[0].contains("result"));
  EXPECT_TRUE(lines[0].contains("error"));
  EXPECT_EQ(lines[1]["result"], nullptr);  // the run goes on
}

// The failing StartTrace sends the first creation into its error path, where WriteError fails too
// and the error escapes. The creation line comes first and is no call, which makes four lines for
// three calls. Number 1 stays used up, so Create answers 2, and that object works because the
// StartTrace failure was set for the first call.
TEST_F(RunnerTest, ACreationThatFailsLeavesNoObjectToCall) {
  log->failCall("StartTrace", 1, 5, "Invalid procedure call or argument");
  log->failCall("WriteError", 1, 70, "Permission denied", true);
  std::vector<json> lines = run(R"([["Backup", "x"], ["Create"], ["@2", "Backup", "x"]])");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(
      lines[0],
      json::parse(R"({"create": 1, "failed": {"number": 70, "message": "Permission denied"}})"));
  EXPECT_EQ(lines[1]["failed"]["number"], 91);  // the host's variable holds Nothing
  EXPECT_EQ(lines[2]["result"], json::parse(R"({"Long": 2})"));
  EXPECT_EQ(lines[3]["result"], nullptr);
}

// Arguments are counted from 1 after the operation's name: ROOT is 1, plan.png is 2, and the text
// "wide" is 3.
TEST_F(RunnerTest, AnArgumentThatTheParameterTypeDoesNotTakeFailsTheCall) {
  std::vector<json> lines = run(R"([["SaveImage", "ROOT", "plan.png", "wide", 640, 480]])", kWorld);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["failed"]["number"], 13);
  EXPECT_EQ(lines[0]["failed"]["message"], "Type mismatch");
  EXPECT_EQ(lines[0]["failed"]["argument"], 3);
  EXPECT_NE(lines[0]["failed"]["detail"].get<std::string>().find("SaveImage"), std::string::npos);
}

// The failures are set between start() and finish(), so they strike the release of object 1 and
// not its creation. With no call to belong to, the line is keyed by the object's number under
// "release".
TEST_F(RunnerTest, AReleaseThatFailsAtTheEndIsReported) {
  Script script = parseScript(R"({"calls": []})", ".");
  Runner runner(script.world, [log = log] { return std::make_shared<RecordingTracer>(log); });
  ASSERT_FALSE(runner.start());
  log->failCall("WriteIn", 1, 5, "Invalid procedure call or argument");  // Class_Terminate's entry
  log->failCall("WriteError", 1, 70, "Permission denied", true);
  std::vector<OrderedJson> lines = runner.finish();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].dump(),
            R"({"release":1,"failed":{"number":70,"message":"Permission denied"}})");
}

}  // namespace
}  // namespace marlowick::cli
