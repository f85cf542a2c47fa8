// JSON text parsed with a bound on nesting and on integers.
#include "input/json_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace marlowick::input {
namespace {

std::string nested(size_t levels, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string text;
  for (size_t i = 0; i < levels; ++i) text += open;
  text += inner;
  for (size_t i = 0; i < levels; ++i) text += close;
  return text;
}

struct Parse {
  const char* name;
  std::string text;
  std::string result;  // the value dumped, when it parses
  const char* error;   // a part of the message; nullptr when it parses
};

void PrintTo(const Parse& c, std::ostream* os) { *os << c.name; }

class JsonText : public ::testing::TestWithParam<Parse> {};

TEST_P(JsonText, ParsesOrRefuses) {
  const Parse& c = GetParam();
  try {
    const nlohmann::json value = parseJson(c.text);
    ASSERT_EQ(c.error, nullptr) << "parsed";
    EXPECT_EQ(value.dump(), c.result);
  } catch (const JsonError& e) {
    ASSERT_NE(c.error, nullptr) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

constexpr const char* kTooDeep = "the JSON nests deeper than 100 levels of arrays and objects";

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

INSTANTIATE_TEST_SUITE_P(
    Syntax, JsonText,
    ::testing::Values(
        Parse{"empty", "", "", "line 1, column 1: invalid JSON: syntax error"},
        Parse{"unclosed", R"({"calls": [)", "", "line 1, column 12: invalid JSON: syntax error"},
        Parse{"trailing_text", "[] []", "", "line 1, column 4: invalid JSON: syntax error"},
        Parse{"keys_and_order", R"({"b": [1, {"a": null}], "a": "x"})",
              R"({"a":"x","b":[1,{"a":null}]})", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick::input
