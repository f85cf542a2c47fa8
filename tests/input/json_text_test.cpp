// JSON text parsed with a bound on nesting and on integers.
#include "input/json_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace marlowick::input {
namespace {

// The closing part may be empty, which leaves the text unclosed: nested(3, "[", "", "") gives
// "[[[".
std::string nested(size_t levels, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string text;
  for (size_t i = 0; i < levels; ++i) text += open;
  text += inner;
  for (size_t i = 0; i < levels; ++i) text += close;
  return text;
}

// A null error is what marks a case as one that parses; result stays "" in the cases that are
// refused, where it is not looked at.
struct Parse {
  const char* name;
  std::string text;
  std::string result;  // the value dumped, when it parses
  const char* error;   // a part of the message; nullptr when it parses
};

// GoogleTest finds this overload by the parameter's type and prints the case name instead of the
// struct's content, which may be a text of 200000 characters.
void PrintTo(const Parse& c, std::ostream* os) { *os << c.name; }

class JsonText : public ::testing::TestWithParam<Parse> {};

// The value with every list left in the text read back from it.
nlohmann::json withLists(const nlohmann::json& value, const std::vector<std::string_view>& lists) {
  if (auto list = listIn(value, lists)) {
    nlohmann::json out = nlohmann::json::array();
    // The elements arrive parsed in full, lists inside them included, so they need no further
    // replacing and can be moved out.
    eachElement(*list, [&](nlohmann::json& element) { out.push_back(std::move(element)); });
    return out;
  }
  nlohmann::json out = value;
  if (value.is_structured()) {
    // Only the values are replaced while iterating; keys and sizes stay as they are, so the
    // iteration remains valid. The recursion reaches placeholders at any depth below objects and
    // lists that were parsed.
    for (auto& item : out.items()) item.value() = withLists(item.value(), lists);
  }
  return out;
}

TEST_P(JsonText, ParsesOrRefuses) {
  const Parse& c = GetParam();
  try {
    const nlohmann::json value = parseJson(c.text);
    ASSERT_EQ(c.error, nullptr) << "parsed";
    EXPECT_EQ(value.dump(), c.result);
  } catch (const JsonError& e) {
    // Must stop the test here: the search in the next line would otherwise be handed a null
    // pointer when a case expected to parse is refused.
    ASSERT_NE(c.error, nullptr) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

// Leaving lists in the text refuses what parseJson refuses with the same message, and the lists
// read back give the same value; whether every array is left, or only those deeper down.
TEST_P(JsonText, ParsesOrRefusesAlikeLeavingLists) {
  const Parse& c = GetParam();
  // Holds either the dumped value or the error message, so that one comparison below covers both
  // outcomes.
  std::string whole;
  try {
    whole = parseJson(c.text).dump();
  } catch (const JsonError& e) {
    whole = e.what();
  }
  // The place of the root has size 0. With 0 every array is left, a root array included; with 1 a
  // root array is parsed and the arrays inside it are left; with 2 the arrays one step below the
  // root are parsed as well.
  for (size_t least : {0, 1, 2}) {
    SCOPED_TRACE("lists left from depth " + std::to_string(least));
    std::string left;
    try {
      JsonLeavingLists parsed = parseJsonLeavingLists(
          c.text, [&](const JsonPlace& place) { return place.size() >= least; });
      // Reading the lists back stays inside the try block, so an error raised only at that point
      // is compared with parseJson's message too.
      left = withLists(parsed.value, parsed.lists).dump();
    } catch (const JsonError& e) {
      left = e.what();
    }
    EXPECT_EQ(left, whole);
  }
}

constexpr const char* kTooDeep = "the JSON nests deeper than 100 levels of arrays and objects";

// Exactly 100 levels parse and 101 do not. The unclosed text must give the depth message and not a
// syntax error, so the bound has to act at the 101st bracket, before the parser reaches the end of
// the text. Brackets inside a string do not count as levels.
INSTANTIATE_TEST_SUITE_P(
    Nesting, JsonText,
    ::testing::Values(
        Parse{"arrays_at_the_limit", nested(100, "[", "", "]"), nested(100, "[", "", "]"), nullptr},
        Parse{"arrays_beyond_the_limit", nested(101, "[", "", "]"), "", kTooDeep},
        Parse{"objects_beyond_the_limit", nested(101, R"({"a":)", "1", "}"), "", kTooDeep},
        Parse{"arrays_100000_deep", nested(100000, "[", "", "]"), "", kTooDeep},
        Parse{"unclosed_100000_deep", nested(100000, "[", "", ""), "", kTooDeep},
        Parse{"brackets_in_a_string", "\"" + nested(1000, "[", "", "") + "\"",
              "\"" + nested(1000, "[", "", "") + "\"", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Integers may use the signed and the unsigned 64-bit range, so 9223372036854775808 still parses
// although it exceeds the largest signed value. Beyond that an integer is refused instead of being
// rounded to a Double silently; a decimal point or an exponent asks for the Double. A number too
// large even for a Double is an error, not infinity.
INSTANTIATE_TEST_SUITE_P(
    Numbers, JsonText,
    ::testing::Values(
        Parse{"largest_signed", "9223372036854775807", "9223372036854775807", nullptr},
        Parse{"two_to_the_63", "9223372036854775808", "9223372036854775808", nullptr},
        Parse{"largest_unsigned", "18446744073709551615", "18446744073709551615", nullptr},
        Parse{"two_to_the_64", "18446744073709551616", "",
              "the number 18446744073709551616 does not fit in 64 bits; write it with a decimal "
              "point (18446744073709551616.0) for a Double"},
        Parse{"smallest_signed", "-9223372036854775808", "-9223372036854775808", nullptr},
        Parse{"below_the_smallest_signed", "[-9223372036854775809]", "",
              "the number -9223372036854775809 does not fit in 64 bits"},
        Parse{"two_to_the_64_as_a_double", "18446744073709551616.0", "1.8446744073709552e+19",
              nullptr},
        Parse{"two_to_the_64_with_an_exponent", "1.8446744073709552e19", "1.8446744073709552e+19",
              nullptr},
        Parse{"beyond_any_double", R"({"x": 1e400})", "",
              "invalid JSON: number overflow parsing '1e400'"},
        Parse{"below_any_double", "-1e400", "", "number overflow parsing '-1e400'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The column is that of the offending character, counted from 1. The unclosed text has 11
// characters, so its error is at column 12, just past the end; in "[] []" the second list starts
// at column 4. The last case shows that a dump sorts the keys, whatever their order in the text.
INSTANTIATE_TEST_SUITE_P(
    Syntax, JsonText,
    ::testing::Values(
        Parse{"empty", "", "", "line 1, column 1: invalid JSON: syntax error"},
        Parse{"unclosed", R"({"calls": [)", "", "line 1, column 12: invalid JSON: syntax error"},
        Parse{"trailing_text", "[] []", "", "line 1, column 4: invalid JSON: syntax error"},
        Parse{"keys_and_order", R"({"b": [1, {"a": null}], "a": "x"})",
              R"({"a":"x","b":[1,{"a":null}]})", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The lists of a world's projects: the tasks of each project, not those elsewhere.
bool projectTasks(const JsonPlace& place) {
  // The size is tested first because the entries are then indexed. A step into a list has no key,
  // so its entry tests false: projects[0].tasks matches, while a key in the middle position does
  // not.
  return place.size() == 3 && place[0] == "projects" && !place[1] && place[2] == "tasks";
}

TEST(JsonLeavingLists, LeavesTheListsAtTheirPlaceOnly) {
  const std::string text =
      R"({"tasks": [3], "projects": [{"tasks": [1, {"a": [2]}, "x]" ,-5 ] , "name": "p"},)"
      R"( {"tasks":[]}, {"other": {"tasks": [4]}}, {"tasks": [[7], 8.5e1]}],)"
      R"( "more": {"projects": [{"tasks": [9]}]}})";
  JsonLeavingLists parsed = parseJsonLeavingLists(text, projectTasks);
  // Each list is kept exactly as written, blanks included, and the bracket inside "x]" does not
  // end it.
  const std::vector<std::string_view> expected = {R"([1, {"a": [2]}, "x]" ,-5 ])", "[]",
                                                  "[[7], 8.5e1]"};
  EXPECT_EQ(parsed.lists, expected);
  const nlohmann::json& projects = parsed.value["projects"];
  EXPECT_EQ(listIn(projects[0]["tasks"], parsed.lists), expected[0]);
  // Lists are numbered in the order they were left, not by project: project 2 has no tasks
  // directly below it and adds none, so project 3 owns the third list.
  EXPECT_EQ(listIn(projects[3]["tasks"], parsed.lists), expected[2]);
  EXPECT_EQ(projects[0]["name"], "p");
  EXPECT_EQ(projects[2].dump(), R"({"other":{"tasks":[4]}})");
  EXPECT_EQ(parsed.value["tasks"].dump(), "[3]");
  EXPECT_EQ(parsed.value["more"].dump(), R"({"projects":[{"tasks":[9]}]})");
  EXPECT_EQ(withLists(parsed.value, parsed.lists), parseJson(text));
}

// A key given twice keeps its last value, as parseJson keeps it; a value of another type stays.
TEST(JsonLeavingLists, TheLastOfAKeyGivenTwiceCounts) {
  JsonLeavingLists twice =
      parseJsonLeavingLists(R"({"projects": [{"tasks": [1], "tasks": [2, 3]}]})", projectTasks);
  // The placeholder must lead to the second list, not to the one left for the first occurrence of
  // the key.
  EXPECT_EQ(listIn(twice.value["projects"][0]["tasks"], twice.lists), "[2, 3]");
  JsonLeavingLists replaced =
      parseJsonLeavingLists(R"({"projects": [{"tasks": [1], "tasks": 5}]})", projectTasks);
  EXPECT_EQ(replaced.value["projects"][0]["tasks"], 5);
  // The 5 has replaced the placeholder of [1], so no list may be found at this place any more.
  EXPECT_FALSE(listIn(replaced.value["projects"][0]["tasks"], replaced.lists));
}

// Three levels surround the list: the root object, the projects array and the project object. With
// 97 levels in the list the total is 100 and passes; with 98 it is 101 and is refused, although
// the list itself is not turned into values at this point.
TEST(JsonLeavingLists, CountsTheLevelsOfAListLeft) {
  auto inList = [](size_t levels) {
    return R"({"projects": [{"tasks": )" + nested(levels, "[", "", "]") + "}]}";
  };
  EXPECT_NO_THROW(parseJsonLeavingLists(inList(97), projectTasks));
  EXPECT_THROW(parseJsonLeavingLists(inList(98), projectTasks), JsonError);
}

// No value that a text gives is taken for a list left: only the placeholders are.
TEST(JsonLeavingLists, OnlyPlaceholdersStandForLists) {
  // One list is present, so a lookup that took a foreign value for a placeholder would have
  // something to return. JSON text cannot yield a binary value, and binary values of another form
  // than the placeholders are turned down as well.
  const std::vector<std::string_view> lists = {"[1]"};
  EXPECT_FALSE(listIn(parseJson("[1]"), lists));
  EXPECT_FALSE(listIn(nlohmann::json::binary({1, 2}), lists));
  EXPECT_FALSE(listIn(nlohmann::json::binary({}, 1), lists));
}

TEST(JsonLeavingLists, HandsEachElementOnInOrder) {
  std::vector<std::string> seen;
  eachElement(R"([1, {"a": [2, {"b": null}]}, [], "s"])",
              [&](nlohmann::json& element) { seen.push_back(element.dump()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"1", R"({"a":[2,{"b":null}]})", "[]", R"("s")"}));
  // An exception from the callback leaves eachElement unchanged and ends the walk: the count stays
  // at 2, so the third element was not handed on.
  size_t handed = 0;
  EXPECT_THROW(eachElement("[1, 2, 3]",
                           [&](nlohmann::json&) {
                             if (++handed == 2) throw std::invalid_argument("the second");
                           }),
               std::invalid_argument);
  EXPECT_EQ(handed, 2u);
}

}  // namespace
}  // namespace marlowick::input
