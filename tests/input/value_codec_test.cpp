// The value encoding, both ways.
#include "input/value_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/collection.hpp"
#include "common/dates.hpp"
#include "common/dictionary.hpp"
#include "input/json_text.hpp"

namespace marlowick::input {
namespace {

using nlohmann::json;

// Uses the default scope, which writes the type of a number next to it: 5 becomes {"Long":5}.
std::string encoded(const Variant& v) { return encodeValue(v).dump(); }
// Values are compared through their text, which also works for NaN, a value that does not equal
// itself. The text goes through json::parse, so the bounds of parseJson play no part here.
std::string reencoded(const std::string& text) { return encoded(decodeValue(json::parse(text))); }

// Puts every kind of container inside another: a dictionary holds a collection, which holds a
// dictionary and an array within an array. The first member of Array is its lower bound, here 1
// outside and 0 inside. The key with Polish letters comes first to show that entries keep the
// order in which they were added, which a JSON object with sorted keys would lose.
Variant nested() {
  auto inner = std::make_shared<Dictionary>();
  inner->add("RevName", "T-100");
  inner->add("TaskSDate", *parseIsoDate("2025-01-06T08:00:00"));
  auto coll = std::make_shared<Collection>();
  coll->add(inner);
  coll->add(Variant(Array{1, {Variant::integer(7), Variant(Array{0, {"x"}})}}));
  coll->add(Variant::nothing());
  auto outer = std::make_shared<Dictionary>();
  outer->add("Zażółć gęślą", coll);
  outer->add("empty", Variant());
  return outer;
}

// The text serves both as the expected encoding and as the input for reading back, so it must be
// in exactly the form the encoder writes, blanks and key order included.
struct RoundTrip {
  const char* name;
  Variant value;
  const char* text;
};

// Each value encodes to the text, and the text decodes to a value that encodes the same.
TEST(ValueJson, EncodesAndReadsBack) {
  // A plain C++ int becomes a Long, so an Integer has to be made with Variant::integer. A whole
  // Double keeps its ".0", and NaN and the infinities are written as strings because JSON has no
  // numbers for them.
  const RoundTrip cases[] = {
      {"empty", Variant(), "null"},
      {"string", "Straße", "\"Straße\""},
      {"boolean", true, "true"},
      {"integer", Variant::integer(-32768), R"({"Integer":-32768})"},
      {"long", INT32_MAX, R"({"Long":2147483647})"},
      {"double", 0.1, R"({"Double":0.1})"},
      {"double third", 1.0 / 3, R"({"Double":0.3333333333333333})"},
      {"integral double", 3.0, R"({"Double":3.0})"},
      {"large double", 1e300, R"({"Double":1e+300})"},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), R"({"Double":"NaN"})"},
      {"minus infinity", -std::numeric_limits<double>::infinity(), R"({"Double":"-Infinity"})"},
      {"date", *parseIsoDate("2025-01-06T08:00:00"), R"({"Date":"2025-01-06T08:00:00"})"},
      {"nothing", Variant::nothing(), R"({"Nothing":null})"},
      {"empty collection", std::make_shared<Collection>(), R"({"Collection":[]})"},
      {"empty dictionary", std::make_shared<Dictionary>(), R"({"Dictionary":[]})"},
      {"array", Variant(Array{-1, {"a", 2}}), R"({"Array":["a",{"Long":2}],"lbound":-1})"},
      {"nested", nested(),
       R"({"Dictionary":[["Zażółć gęślą",{"Collection":[{"Dictionary":[["RevName","T-100"],)"
       R"(["TaskSDate",{"Date":"2025-01-06T08:00:00"}]]},{"Array":[{"Integer":7},)"
       R"({"Array":["x"],"lbound":0}],"lbound":1},{"Nothing":null}]}],["empty",null]]})"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encoded(c.value), c.text);
    // Catches a decoder that changes the type: an Integer read as a Long would come back under
    // another key.
    EXPECT_EQ(reencoded(c.text), c.text);
  }
}

// What a script may write that output never shows.
TEST(ValueJson, ReadsInputForms) {
  // A bare number without fraction or exponent is read as a Long, and otherwise as a Double even
  // when it is whole: 1e3 gives 1000.0. A date without a time means midnight, and an array without
  // "lbound" starts at 0.
  const std::pair<const char*, const char*> cases[] = {
      {"5", R"({"Long":5})"},
      {"-2147483648", R"({"Long":-2147483648})"},
      {"2.5", R"({"Double":2.5})"},
      {"3.0", R"({"Double":3.0})"},
      {"1e3", R"({"Double":1000.0})"},
      {R"({"Double": 2})", R"({"Double":2.0})"},
      {R"({"Double": "Infinity"})", R"({"Double":"Infinity"})"},
      {R"({"Date": "2025-01-06"})", R"({"Date":"2025-01-06T00:00:00"})"},
      {R"({"Array": ["a"]})", R"({"Array":["a"],"lbound":0})"},
      {R"({"lbound": 5, "Array": []})", R"({"Array":[],"lbound":5})"},
  };
  for (const auto& [input, output] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(reencoded(input), output);
  }
}

TEST(ValueJson, ApplicationObjectsShowTheirTypeName) {
  // A stand-alone object type with nothing but a name: the encoder writes that name in place of
  // any content. The result works one way only, as decoding {"Object": "Task"} is refused in the
  // next test.
  struct Task : Object {
    std::string typeName() const override { return "Task"; }
  };
  auto coll = std::make_shared<Collection>();
  coll->add(std::make_shared<Task>());
  EXPECT_EQ(encoded(coll), R"({"Collection":[{"Object":"Task"}]})");
}

TEST(ValueJson, ValuesThatDoNotDecodeSayWhereAndWhy) {
  std::string deep = "null";
  // Each round adds an object and a list, so 100 rounds give 200 levels. Since json::parse accepts
  // this, the refusal has to come from decodeValue itself.
  for (int i = 0; i < 100; ++i) deep = R"({"Collection": [)" + deep + "]}";
  // The messages lead to the value from the outside in. Collection items and dictionary entries
  // count from 1, but array elements count from the lower bound: with "lbound" 3 the second
  // element is number 4. Two elements from 2147483647 would end at 2147483648, one beyond 32 bits.
  // The largest unsigned number must be refused too, not wrapped round to -1.
  const std::pair<std::string, const char*> cases[] = {
      {"2147483648", "does not fit in a Long (32 bits)"},
      {"-2147483649", "does not fit in a Long (32 bits)"},
      {"18446744073709551615", "does not fit in a Long (32 bits)"},
      {R"({"Integer": 40000})", "40000 is out of the range of an Integer (16 bits)"},
      {R"({"Integer": 1.5})", "an Integer (16 bits) must be an integer, not 1.5"},
      {R"({"Long": "5"})", "must be an integer"},
      {R"({"Double": "lots"})", "a Double must be a number"},
      {R"({"Date": "2025-13-01"})", "\"2025-13-01\" is not a date"},
      {R"({"Date": 45000})", "a Date must be a text"},
      {R"({"Nothing": 0})", "Nothing is written {\"Nothing\": null}"},
      {R"({"Dictionary": [["a", 1], ["a", 2]]})",
       "Dictionary entry 2: the key \"a\" appears twice"},
      {R"({"Dictionary": [[1, 2]]})", "Dictionary entry 1: the key must be a string"},
      {R"({"Dictionary": [["a"]]})", "Dictionary entry 1: an entry is a [key, value] pair"},
      {R"({"Dictionary": {"a": 1}})", "a Dictionary holds a JSON array"},
      {R"({"Collection": [1, {"Dictionary": [["k", {"Integer": 99999}]]}]})",
       "Collection item 2: Dictionary entry 1: 99999 is out of the range"},
      {R"({"Array": [1, [2]], "lbound": 3})", "Array element 4: a bare JSON array is no value"},
      {R"({"Array": [1, 2], "lbound": 2147483647})", "upper bound is out of the 32-bit range"},
      {R"({"Array": [], "lbound": 0.5})", "lbound: a 32-bit lower bound must be an integer"},
      {"[1, 2]", "a bare JSON array is no value"},
      {R"({"Object": "Task"})", "an application object cannot be written in a script"},
      {R"({"Single": 1})", "unknown value type \"Single\""},
      {R"({"Long": 1, "Integer": 2})", "exactly one key"},
      {"{}", "exactly one key"},
      {deep, "nests deeper than 100 levels of arrays and objects"},
  };
  for (const auto& [input, message] : cases) {
    // Cuts the trace short, as the deeply nested input is about 1800 characters long.
    SCOPED_TRACE(input.substr(0, 80));
    try {
      decodeValue(json::parse(input));
      // Reached only when no exception came; without it an input that decodes by mistake would
      // pass unnoticed.
      ADD_FAILURE() << "decoded";
    } catch (const ValueError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// The counterpart of encoded for worlds, where a Long is written bare: -5 and not {"Long":-5}.
std::string worldEncoded(const Variant& v) { return encodeValue(v, ValueScope::World).dump(); }

// A world writes plain values as short as reads back the same, and reads them back.
TEST(WorldValues, EncodeAndReadBack) {
  // An Integer keeps its key because a bare 7 would be read back as a Long. A fraction such as 2.5
  // can stand bare, while 3.0 and 1e300 are written with the Double key.
  const RoundTrip cases[] = {
      {"empty", Variant(), "null"},
      {"string", "Straße", "\"Straße\""},
      {"boolean", false, "false"},
      {"integer", Variant::integer(7), R"({"Integer":7})"},
      {"long", -5, "-5"},
      {"double", 2.5, "2.5"},
      {"integral double", 3.0, R"({"Double":3.0})"},
      {"large double", 1e300, R"({"Double":1e+300})"},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), R"({"Double":"NaN"})"},
      {"infinity", std::numeric_limits<double>::infinity(), R"({"Double":"Infinity"})"},
      {"date", *parseIsoDate("2025-01-06T08:00:00"), R"({"Date":"2025-01-06T08:00:00"})"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(worldEncoded(c.value), c.text);
    // Both directions need the world scope: the default one would write 2.5 as {"Double":2.5}.
    EXPECT_EQ(worldEncoded(decodeValue(json::parse(c.text), ValueScope::World)), c.text);
  }
}

TEST(WorldValues, HoldNoObjectsOrArrays) {
  // Most of these forms are legal in a script, so it is the scope that refuses them, and the
  // message names the kind of value. An unknown type is reported differently, with the list of
  // types a world accepts.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"Dictionary": []})", "a world holds no Dictionary values"},
      {R"({"Collection": []})", "a world holds no Collection values"},
      {R"({"Array": [], "lbound": 1})", "a world holds no Array values"},
      {R"({"Nothing": null})", "a world holds no Nothing values"},
      {R"({"Object": "Task"})", "a world holds no Object values"},
      {"[1]", "a JSON array is no value in a world"},
      {R"({"Single": 1})", "unknown value type \"Single\" (Integer, Long, Double, Date, String)"},
  };
  for (const auto& [input, message] : cases) {
    SCOPED_TRACE(input);
    try {
      decodeValue(json::parse(input), ValueScope::World);
      ADD_FAILURE() << "decoded";
    } catch (const ValueError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// Scripts and worlds read plain values by the same rules, numbers at the edges included.
TEST(BothScopes, ReadPlainValuesAlike) {
  // The expected text is either an encoding or a part of an error message. Beyond 32 bits a bare
  // integer is refused in both scopes, and the number is shown as written, even above the signed
  // 64-bit range. Under the Double key such an integer is accepted and rounded:
  // 9223372036854775808 becomes 9.223372036854776e+18.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"String": "5"})", R"("5")"},
      {"5", R"({"Long":5})"},
      {"2147483647", R"({"Long":2147483647})"},
      {"2147483648", "does not fit in a Long (32 bits)"},
      {"3000000000", "write it with a decimal point, or as {\"Double\": 3000000000}"},
      {"9223372036854775808", "the number 9223372036854775808 does not fit in a Long"},
      {"18446744073709551615", "the number 18446744073709551615 does not fit in a Long"},
      {"-9223372036854775808", "the number -9223372036854775808 does not fit in a Long"},
      {"3000000000.0", R"({"Double":3000000000.0})"},
      {R"({"Long": 9223372036854775808})", "9223372036854775808 is out of the range of a Long"},
      {R"({"Integer": 18446744073709551615})", "is out of the range of an Integer (16 bits)"},
      {R"({"Double": 9223372036854775808})", R"({"Double":9.223372036854776e+18})"},
      {R"({"Double": -9223372036854775808})", R"({"Double":-9.223372036854776e+18})"},
      {R"({"Double": 1e300})", R"({"Double":1e+300})"},
      {R"({"String": 5})", "a String must be a JSON string, not 5"},
  };
  for (const auto& [input, expected] : cases) {
    for (ValueScope scope : {ValueScope::Host, ValueScope::World}) {
      SCOPED_TRACE(std::string(input) +
                   (scope == ValueScope::Host ? " in a script" : " in a world"));
      std::string outcome;
      try {
        // Only the decoding varies with the scope. Encoding with the default scope in both rounds
        // keeps the type visible, so one expected text serves for both.
        outcome = encodeValue(decodeValue(parseJson(input), scope)).dump();
      } catch (const ValueError& e) {
        outcome = e.what();
      }
      // A search instead of a comparison, since the messages are given in part; it also means that
      // an encoding has to contain the expected text, not equal it.
      EXPECT_NE(outcome.find(expected), std::string::npos) << outcome;
    }
  }
}

}  // namespace
}  // namespace marlowick::input
