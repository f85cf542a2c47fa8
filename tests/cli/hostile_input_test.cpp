// Input that would exhaust the stack or the memory, given to the host program: every entry is
// refused with a message and nothing runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "cli/host.hpp"
#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

using test_files::TempDir;

std::string deep(const std::string& inner = "") {
  constexpr size_t kLevels = 100000;
  return std::string(kLevels, '[') + inner + std::string(kLevels, ']');
}

struct Hostile {
  const char* name;
  std::string script;  // written as s.json; "" runs the calls of standard input
  std::string world;   // written as w.json when not ""
  std::string input;   // standard input
  int code;
  const char* err;  // a part of standard error; of standard output for a line on standard input
  bool answered = false;  // the run answers the bad line on standard output and goes on
};

class HostileInput : public ::testing::TestWithParam<Hostile> {};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

TEST_P(HostileInput, IsRefusedWithAMessage) {
  const Hostile& c = GetParam();
  TempDir dir;
  // "/dev/zero" stands for itself; a world goes to --world when the calls come from standard
  // input.
  auto fileOf = [&](const std::string& text, const char* name) {
    return text == "/dev/zero" ? text : dir.write(name, text);
  };
  std::vector<std::string> args = {"run"};
  if (c.script.empty() && !c.world.empty()) {
    args.insert(args.end(), {"--world", fileOf(c.world, "w.json")});
  } else if (!c.world.empty()) {
    fileOf(c.world, "w.json");
  }
  args.push_back(c.script.empty() ? "-" : fileOf(c.script, "s.json"));
  std::istringstream in(c.input);
  std::ostringstream out, err;
  EXPECT_EQ(runHost(args, in, out, err), c.code) << err.str();
  const std::string said = c.answered ? out.str() : err.str();
  EXPECT_NE(said.find(c.err), std::string::npos) << said;
  if (!c.answered) {
    EXPECT_EQ(out.str(), "");
  }
}

constexpr const char* kTooDeep = "the JSON nests deeper than 100 levels of arrays and objects";

INSTANTIATE_TEST_SUITE_P(
    Nesting, HostileInput,
    ::testing::Values(
        Hostile{"application", R"({"application": )" + deep() + R"(, "calls": []})", "", "",
                kExitUsage, kTooDeep},
        Hostile{"operation_name", R"({"calls": [)" + deep() + "]}", "", "", kExitUsage, kTooDeep},
        Hostile{"tagged_value", R"({"calls": [["Backup", {"Collection": )" + deep() + "}]]}", "",
                "", kExitUsage, kTooDeep},
        Hostile{"extra_key", R"({"calls": [], "more": )" + deep() + "}", "", "", kExitUsage,
                kTooDeep},
        Hostile{"world_file", R"({"application": "w.json", "calls": []})",
                R"({"projects": )" + deep() + "}", "", kExitUsage, kTooDeep},
        Hostile{"world_option", "", R"({"projects": )" + deep() + "}", "", kExitUsage, kTooDeep},
        // A project's tasks, which a world file's text keeps until they are read.
        Hostile{"tasks_of_a_world_file", "", R"({"projects": [{"tasks": )" + deep() + "}]}", "",
                kExitUsage, kTooDeep},
        Hostile{"standard_input_line", "", "", deep() + "\n", kExitUsage,
                R"({"line":1,"rejected":"the JSON nests deeper than 100)", true}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr const char* kNul = "/dev/zero: it holds NUL bytes, so it is no text file";

INSTANTIATE_TEST_SUITE_P(
    EndlessFiles, HostileInput,
    ::testing::Values(
        Hostile{"script", "/dev/zero", "", "", kExitFile, kNul},
        Hostile{"world_file", R"({"application": "/dev/zero", "calls": []})", "", "", kExitFile,
                kNul},
        Hostile{"world_option", "", "/dev/zero", "", kExitFile, kNul},
        Hostile{"project_file_of_the_world",
                R"({"application": {"projects": [{"file": "/dev/zero"}]}, "calls": []})", "", "",
                kExitUsage, "application: projects[0].file: cannot read /dev/zero: it holds NUL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick::cli
