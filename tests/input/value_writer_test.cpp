// Values written as JSON text without a tree: the typed style is the codec's text byte for byte,
// the plain style what a JSON program reads.
#include "input/value_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/collection.hpp"
#include "common/dates.hpp"
#include "common/dictionary.hpp"
#include "input/value_codec.hpp"

namespace marlowick::input {
namespace {

// The string starts empty, so the result is exactly what one writeValue call put there.
std::string written(const Variant& v, ValueStyle style = ValueStyle::Typed) {
  std::string out;
  writeValue(out, v, style);
  return out;
}

// The reference text: the value becomes a tree first, which is then dumped without indentation and
// with non-ASCII characters kept as UTF-8. The replace handler matters for the malformed strings
// below, since the default one throws on invalid UTF-8.
std::string dumped(const Variant& v) {
  return encodeValue(v).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// A record list as the queries return it, with what is hard to write in it.
Variant records() {
  auto record = std::make_shared<Dictionary>();
  record->add("RevName", "T-100");
  record->add("RevDes", "Zażółć \"gęślą\"\\ jaźń\n\t\x01\x1f\x7f");
  record->add("TaskSDate", *parseIsoDate("2025-01-06T08:00:00"));
  record->add("TaskPriority", Variant(int32_t{-500}));
  record->add("Int", Variant::integer(-32768));
  record->add("Bool", true);
  record->add("Empty", Variant());
  auto list = std::make_shared<Collection>();
  list->add(record);
  // The lower bounds -1 and 0 differ, yet the plain style shows neither: this item becomes
  // [7,["x"]].
  list->add(Variant(Array{-1, {Variant::integer(7), Variant(Array{0, {"x"}})}}));
  list->add(Variant::nothing());
  list->add(std::make_shared<Dictionary>());
  list->add(std::make_shared<Collection>());
  return list;
}

TEST(ValueWriter, TypedIsTheCodecsTextByteForByte) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The explicit length 12 keeps the text after the NUL, which a plain C string would lose.
  const Variant cases[] = {
      Variant(),
      Variant("plain"),
      Variant(std::string("bad \xC3\x28 utf8 \xFF and \xE2\x82")),  // replaced as the tree does
      Variant(std::string("nul \0 inside", 12)),
      Variant(false),
      Variant(int32_t{2147483647}),
      Variant(int32_t{-2147483647 - 1}),
      Variant(0.1),
      Variant(100.0),
      Variant(-0.0),
      Variant(1e300),
      Variant(5e-324),
      Variant(1e21),
      Variant(123456789012345680.0),
      Variant(nan),
      Variant(inf),
      Variant(-inf),
      Variant(*parseIsoDate("1899-12-30T00:00:00")),
      Variant::nothing(),
      Variant(Array{}),
      records(),
  };
  for (const Variant& value : cases) {
    EXPECT_EQ(written(value), dumped(value));
  }
}

TEST(ValueWriter, PlainWritesDictionariesAsObjectsAndNumbersAndDatesBare) {
  // Empty and Nothing both come out as null here. The \x7f stands in an ordinary literal because a
  // raw one would keep the backslash as text.
  EXPECT_EQ(written(records(), ValueStyle::Plain),
            R"([{"RevName":"T-100","RevDes":"Zażółć \"gęślą\"\\ jaźń\n\t\u0001\u001f)"
            "\x7f"
            R"(","TaskSDate":"2025-01-06T08:00:00","TaskPriority":-500,"Int":-32768,)"
            R"("Bool":true,"Empty":null},[7,["x"]],null,{},[]])");
  EXPECT_EQ(written(Variant(2.5), ValueStyle::Plain), "2.5");
  // JSON has no number for NaN, so even the plain style quotes it.
  EXPECT_EQ(written(Variant(std::numeric_limits<double>::quiet_NaN()), ValueStyle::Plain),
            "\"NaN\"");
}

}  // namespace
}  // namespace marlowick::input
