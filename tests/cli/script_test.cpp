// Reading and checking scripts: a bad script is found before anything runs.
#include "cli/script.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/suggest.hpp"

namespace marlowick::cli {
namespace {

// Returns the message of a ScriptError, or a fixed text when parsing succeeds, so a missing error
// shows up as a wrong message in the comparison.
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
      {R"({"calls": [)", "line 1, column 12: invalid JSON: syntax error"},
      {"{\"calls\": [\n  [\"Backup\" \"x\"]\n]}", "line 2, column 15: invalid JSON: syntax error"},
      {"{\"calls\": [\n", "line 2, column 1: invalid JSON: syntax error"},
      // columns count characters, not bytes; the parser's own exception has no position here
      {R"({"calls": [["Execute", "żółw", 1e999]]})",
       "line 1, column 36: invalid JSON: number overflow parsing '1e999'"},
      {"[]", "a script is a JSON object"},
      {R"({"calls": [], "cals": []})", "unknown key \"cals\""},
      {R"({"application": null})", "a script needs \"calls\""},
      {R"({"calls": {"GetCurrentID": []}})", "a script needs \"calls\""},
      {R"({"calls": ["GetCurrentID"]})", "call 1: a call is a JSON array"},
      {R"({"calls": [["Backup", "x"], []]})", "call 2: the call is empty"},
      {R"({"calls": [[5]]})", "call 1: the operation must be a name in a string, not 5"},
      {R"({"calls": [["GetCurrentID"], ["Opn", "x.mpp", 0]]})",
       "call 2: unknown operation \"Opn\""},
      {R"({"calls": [["getfilenam", "ROOT"]]})",
       "call 1: unknown operation \"getfilenam\"; did you mean GetFileName?"},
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
    // The expected text may be a part of the message, so a case can leave out the parser's wording
    // or the advice at the end.
    EXPECT_NE(scriptError(text).find(message), std::string::npos) << scriptError(text);
  }
}

// A line of standard input is named by its number alone, and every line that is no call, whether
// it is no JSON or other JSON, says what a line should be.
TEST(Script, ABadLineNamesTheLineAndTheColumn) {
  // The hint follows lines that are no call at all. An array with a wrong operation, argument
  // count or value gets its own message without it.
  const std::string hint = "; each line is one call: a JSON array [\"Operation\", arguments...]";
  struct Case {
    const char* text;
    std::string message;  // the whole message; detail() is it without "line 7: ", "line 7, "
                          // or "line 7, column C: "
    std::optional<int> column;
  };
  // The columns count characters here too: in the line with x, the quoted word takes columns 2 to
  // 7, the comma 8, the blank 9, and x is at 10. The unfinished "[1," has three characters, and
  // its end is reported as column 4.
  const Case cases[] = {
      {"GetCurrentID",
       "line 7, column 1: invalid JSON: syntax error while parsing value - invalid literal; last "
       "read: 'G'" +
           hint,
       1},
      {R"(["GetFileName" "ROOT"])",
       "line 7, column 21: invalid JSON: syntax error while parsing array - unexpected string "
       "literal; expected ']'" +
           hint,
       21},
      {R"(["żółw", x])",
       "line 7, column 10: invalid JSON: syntax error while parsing value - "
       "invalid literal; last read: '\"żółw\", x'" +
           hint,
       10},
      {"[1,",
       "line 7, column 4: invalid JSON: syntax error while parsing value - unexpected end "
       "of input; expected '[', '{', or a literal" +
           hint,
       4},
      {"5", "line 7: 5 is not a call" + hint, std::nullopt},
      {R"({"op": "GetCurrentID"})", "line 7: {\"op\":\"GetCurrentID\"} is not a call" + hint,
       std::nullopt},
      {R"(["Bakup", "x"])", "line 7: unknown operation \"Bakup\"; did you mean Backup?",
       std::nullopt},
      {R"(["GetFileName", "ROOT", 1])", "line 7: GetFileName takes 1 argument, not 2",
       std::nullopt},
      {R"(["Execute", "x", 3000000000])",
       "line 7, argument 2: the number 3000000000 does not fit in a Long (32 bits); write it "
       "with a decimal point, or as {\"Double\": 3000000000}",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new checker for each case keeps the cases independent of one another; the 7 passed below
    // is just the line number the messages must show.
    CallChecker checker;
    try {
      parseLine(c.text, checker, 7);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.column(), c.column);
      const std::string position =
          c.column ? "line 7, column " + std::to_string(*c.column) + ": " : "line 7, ";
      EXPECT_EQ(e.detail(), c.message.substr(position.size()));
    }
  }
}

// The number of slips allowed grows with the length of the name. Opn lacks one letter and is
// matched, Bcakpu has two swaps in six letters and is matched, and GetErrorNum lacks three letters
// but is long enough. Case does not count as a slip. The bytes that are not UTF-8 must give no
// suggestion rather than an exception.
TEST(Script, AnUnknownOperationSuggestsOnlyANearName) {
  const std::pair<const char*, std::optional<std::string_view>> cases[] = {
      {"Bakup", "Backup"},
      {"GETFILENAM", "GetFileName"},
      {"CADintegr2_GetFilName", "GetFileName"},  // compared without the prefix
      {"craete", "Create"},                      // the host's own words too
      {"Relase", "Release"},
      {"GetFlieName", "GetFileName"},  // two letters swapped are one slip
      {"Bcakpu", "Backup"},
      {"Bxyzup", std::nullopt},  // three edits are too many for six letters
      {"GetErrorNum", "GetErrorNumber"},
      {"Opn", "Open"},
      {"Qpx", std::nullopt},  // no member is one edit away
      {"Fetch", std::nullopt},
      {"GetEverything", std::nullopt},
      {"", std::nullopt},
      {"\xff\xfe", std::nullopt},
  };
  for (const auto& [name, suggestion] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(nearestOperation(name), suggestion);
  }
  EXPECT_EQ(nearestOperation(std::string(100000, 'x')), std::nullopt)
      << "long names are not compared";
}

// Case and the CADintegr2_ prefix are ignored, and opName() gives back the component's own
// spelling. A call without "@" goes to object 1. The first Create makes object 2 and the second
// object 3, although 2 was released in between.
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

// A world written inside the script is checked while the script is parsed, so its misspelt key is
// reported as a ScriptError that starts with "application: ".
TEST(Script, AnApplicationThatIsNoWorldIsABadScript) {
  EXPECT_NE(scriptError(R"({"application": {"projectz": []}, "calls": []})").find("application: "),
            std::string::npos);
}

// A plain ScriptError would fail this test: a caller has to be able to tell a file that cannot be
// read from a script that is wrong.
TEST(Script, AWorldFileThatCannotBeReadIsAFileError) {
  EXPECT_THROW(parseScript(R"({"application": "no-such-world.json", "calls": []})", "/nonexistent"),
               FileError);
}

}  // namespace
}  // namespace marlowick::cli
