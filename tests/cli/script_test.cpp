// Reading and checking scripts: a bad script is found before anything runs.
#include "cli/script.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marlowick::cli {
namespace {

std::string scriptError(const std::string& text) {
  try {
    parseScript(text, ".");
  } catch (const ScriptError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Script, BadScriptsNameTheCallAndPosition) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"calls": [)", "invalid JSON: parse error at line 1, column 12"},
      {"{\"calls\": [\n  [\"Backup\" \"x\"]\n]}", "invalid JSON: parse error at line 2, column 15"},
      {R"({"calls": [["Execute", "x", 1e999]]})", "invalid JSON: number overflow parsing '1e999'"},
      {"[]", "a script is a JSON object"},
      {R"({"calls": [], "cals": []})", "unknown key \"cals\""},
      {R"({"application": null})", "a script needs \"calls\""},
      {R"({"calls": {"GetCurrentID": []}})", "a script needs \"calls\""},
      {R"({"calls": ["GetCurrentID"]})", "call 1: a call is a JSON array"},
      {R"({"calls": [["Backup", "x"], []]})", "call 2: the call is empty"},
      {R"({"calls": [[5]]})", "call 1: the operation must be a name in a string, not 5"},
      {R"({"calls": [["GetCurrentID"], ["Opn", "x.mpp", 0]]})",
       "call 2: unknown operation \"Opn\""},
      {R"({"calls": [["GetFileName"]]})", "call 1: GetFileName takes 1 argument, not 0"},
      {R"({"calls": [["GetCurrentID", "ROOT"]]})", "call 1: GetCurrentID takes 0 arguments, not 1"},
      {R"({"calls": [["Create", 1]]})", "call 1: Create takes 0 arguments, not 1"},
      {R"({"calls": [["Release", "@1"]]})", "call 1: Release takes 0 arguments, not 1"},
      {R"({"calls": [["Execute", "x", 3000000000]]})",
       "call 1, argument 2: the number 3000000000 does not fit in a Long"},
      {R"({"calls": [["Execute", "x", {"Collection": [{"Integer": 1e9}]}]]})",
       "call 1, argument 2: Collection item 1: an Integer (16 bits) must be an integer"},
      {R"({"calls": [["@0", "GetCurrentID"]]})", "call 1: \"@0\" does not name an object"},
      {R"({"calls": [["@x", "GetCurrentID"]]})", "call 1: \"@x\" does not name an object"},
      {R"({"calls": [["@1"]]})", "call 1: an operation must follow \"@1\""},
      {R"({"calls": [["@1", "Create"]]})", "call 1: Create makes a new object"},
      {R"({"calls": [["@2", "GetCurrentID"]]})",
       "call 1: object 2 does not exist (no Create made it yet)"},
      {R"({"calls": [["Create"], ["@2", "Release"], ["@2", "GetErrorNumber"]]})",
       "call 3: object 2 does not exist (call 2 released it)"},
      {R"({"calls": [["Release"], ["Backup", ""]]})",
       "call 2: object 1 does not exist (call 1 released it)"},
      {R"({"application": 5, "calls": []})",
       "application: a world object, the name of a world file"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_NE(scriptError(text).find(message), std::string::npos) << scriptError(text);
  }
}

TEST(Script, NamesMatchAsLateBoundCallsMatchThem) {
  Script script = parseScript(R"({"calls": [
      ["cadintegr2_getfilename", "ROOT"], ["create"], ["@2", "RELEASE"], ["Create"],
      ["@3", "class_initialize"]]})",
                              ".");
  ASSERT_EQ(script.calls.size(), 5u);
  EXPECT_EQ(script.calls[0].opName(), "GetFileName");
  EXPECT_EQ(script.calls[0].object, 1);
  EXPECT_EQ(script.calls[1].kind, Call::Kind::Create);
  EXPECT_EQ(script.calls[2].kind, Call::Kind::Release);
  EXPECT_EQ(script.calls[2].object, 2);
  EXPECT_EQ(script.calls[4].opName(), "Class_Initialize");
  EXPECT_EQ(script.calls[4].object, 3);  // numbers are not used again
}

TEST(Script, AnApplicationThatIsNoWorldIsABadScript) {
  EXPECT_NE(scriptError(R"({"application": {"projectz": []}, "calls": []})").find("application: "),
            std::string::npos);
}

TEST(Script, AWorldFileThatCannotBeReadIsAFileError) {
  EXPECT_THROW(parseScript(R"({"application": "no-such-world.json", "calls": []})", "/nonexistent"),
               FileError);
}

}  // namespace
}  // namespace marlowick::cli
