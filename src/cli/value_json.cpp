/*
 * Converts Variants to JSON and back, with one-key objects such as {"Long": 5} naming the types
 * that plain JSON cannot tell apart. Both directions recurse through containers: encodeValue with
 * encodeObject and encodeArray, decodeAt with decodeTagged and the decoders of each container.
 * Decoding carries the nesting depth down, and an error gathers its place on the way up. Anything
 * that does not fit its type exactly is refused with a DecodeError rather than rounded or cut.
 */
#include "cli/value_json.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/collection.hpp"
#include "common/dates.hpp"
#include "common/dictionary.hpp"

namespace marlowick::cli {
namespace {

using nlohmann::json;

// Deeper values are refused on input, so that no script can exhaust the stack.
constexpr int kMaxDepth = 64;

// --- output ---------------------------------------------------------------------------------

OrderedJson tagged(const char* tag, OrderedJson value) {
  OrderedJson out = OrderedJson::object();
  out[tag] = std::move(value);
  return out;
}

// JSON has no text for the non-finite doubles; they are written as these strings.
OrderedJson encodeDouble(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  return d;  // the shortest text that reads back as the same double
}

// A null pointer becomes {"Nothing": null}. Dictionary entries are written as [key, value] pairs
// in a list, which keeps their order. An object of another class leaves only its type name, so it
// cannot be read back: decodeTagged refuses "Object".
OrderedJson encodeObject(const ObjectPtr& object) {
  if (!object) return tagged("Nothing", nullptr);
  if (auto dict = std::dynamic_pointer_cast<Dictionary>(object)) {
    OrderedJson entries = OrderedJson::array();
    for (const auto& [key, item] : *dict)
      entries.push_back(OrderedJson::array({key, encodeValue(item)}));
    return tagged("Dictionary", std::move(entries));
  }
  if (auto coll = std::dynamic_pointer_cast<Collection>(object)) {
    OrderedJson items = OrderedJson::array();
    for (const Variant& item : *coll) items.push_back(encodeValue(item));
    return tagged("Collection", std::move(items));
  }
  return tagged("Object", object->typeName());
}

OrderedJson encodeArray(const Array& array) {
  OrderedJson items = OrderedJson::array();
  for (const Variant& item : array.items) items.push_back(encodeValue(item));
  // The lower bound stands beside the items, which makes this the one value object with two keys;
  // decodeTagged allows for it.
  OrderedJson out = tagged("Array", std::move(items));
  out["lbound"] = array.lbound;
  return out;
}

// --- input ----------------------------------------------------------------------------------

[[noreturn]] void fail(const std::string& message) { throw DecodeError(message); }

// Runs decode() and prefixes any failure with where in the enclosing value it happened.
template <class F>
auto within(const std::string& place, F&& decode) {
  // Nested calls each add their place in front, so the message reads from the outside in:
  // "Collection item 2: Dictionary entry 1: the key must be a string, not 5".
  try {
    return decode();
  } catch (const DecodeError& e) {
    throw DecodeError(place + ": " + e.what());
  }
}

std::string shown(const json& j) {
  std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// An integral JSON number within [low, high]; what names the target in messages.
int64_t integral(const json& j, int64_t low, int64_t high, const char* what) {
  if (!j.is_number_integer()) fail(std::string(what) + " must be an integer, not " + shown(j));
  // Unsigned numbers are compared before the conversion to int64_t, where a large one would wrap:
  // 18446744073709551615 would turn into -1 and pass as a Long. The cast of high relies on it not
  // being negative.
  if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(high)) {
    fail(shown(j) + " is out of the range of " + what);
  }
  int64_t n = j.get<int64_t>();
  if (n < low || n > high) fail(shown(j) + " is out of the range of " + what);
  return n;
}

template <class T>
int64_t integralOf(const json& j, const char* what) {
  return integral(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), what);
}

// Declared ahead because the container decoders below call it for their items, and it calls them
// through decodeTagged.
Variant decodeAt(const json& j, int depth);

Variant decodeDouble(const json& j) {
  // Whole numbers are taken too: {"Double": 5} gives 5.0, where a bare 5 would become a Long.
  if (j.is_number()) return j.get<double>();
  if (j == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (j == "Infinity") return std::numeric_limits<double>::infinity();
  if (j == "-Infinity") return -std::numeric_limits<double>::infinity();
  fail("a Double must be a number (or \"NaN\", \"Infinity\", \"-Infinity\"), not " + shown(j));
}

Variant decodeDate(const json& j) {
  if (!j.is_string()) fail("a Date must be a text like \"2025-01-06T08:00:00\", not " + shown(j));
  std::optional<Date> date = parseIsoDate(j.get<std::string>());
  if (!date) fail(shown(j) + " is not a date like \"2025-01-06T08:00:00\"");
  return *date;
}

// Returns its own argument, so the caller can loop over it directly without a copy.
const json& listOf(const json& j, const char* tag) {
  if (!j.is_array()) fail(std::string("a ") + tag + " holds a JSON array, not " + shown(j));
  return j;
}

Variant decodeDictionary(const json& j, int depth) {
  auto dict = std::make_shared<Dictionary>();
  size_t n = 0;
  for (const json& entry : listOf(j, "Dictionary")) {
    within("Dictionary entry " + std::to_string(++n), [&] {
      if (!entry.is_array() || entry.size() != 2) {
        fail("an entry is a [key, value] pair, not " + shown(entry));
      }
      if (!entry[0].is_string()) fail("the key must be a string, not " + shown(entry[0]));
      const std::string key = entry[0].get<std::string>();
      // Checked before add, so that a repeated key is reported together with its entry number.
      if (dict->exists(key)) fail("the key " + shown(entry[0]) + " appears twice");
      dict->add(key, decodeAt(entry[1], depth + 1));
    });
  }
  return dict;
}

Variant decodeCollection(const json& j, int depth) {
  auto coll = std::make_shared<Collection>();
  size_t n = 0;
  for (const json& item : listOf(j, "Collection")) {
    coll->add(within("Collection item " + std::to_string(++n),
                     [&] { return decodeAt(item, depth + 1); }));
  }
  return coll;
}

Variant decodeArray(const json& j, int depth) {
  Array array;
  // Read before the elements, because their error messages use the script's own indexes: with
  // lbound 1, a bad first item is "Array element 1". Without the key, the lower bound stays as
  // Array initialises it.
  if (auto lb = j.find("lbound"); lb != j.end()) {
    array.lbound = static_cast<int32_t>(
        within("lbound", [&] { return integralOf<int32_t>(*lb, "a 32-bit lower bound"); }));
  }
  for (const json& item : listOf(j["Array"], "Array")) {
    // Computed in 64 bits, since a lower bound near the 32-bit limit plus the item count can pass
    // it.
    const int64_t index = array.lbound + static_cast<int64_t>(array.items.size());
    array.items.push_back(within("Array element " + std::to_string(index),
                                 [&] { return decodeAt(item, depth + 1); }));
  }
  // The last index must fit as well: with lbound 2147483647 one item is accepted, while two would
  // end at 2147483648 and are refused.
  if (array.lbound + static_cast<int64_t>(array.items.size()) - 1 >
      std::numeric_limits<int32_t>::max()) {
    fail("the Array's upper bound is out of the 32-bit range");
  }
  return Variant(std::move(array));
}

Variant decodeTagged(const json& j, int depth) {
  const bool isArray = j.contains("Array");
  // Only "Array" may have a companion key, and that must be "lbound". An empty object fails here,
  // so the first entry read below exists; "lbound" on its own passes but ends as an unknown type.
  if (j.size() != 1 && !(isArray && j.size() == 2 && j.contains("lbound"))) {
    fail("a value object has exactly one key naming its type (" + shown(j) + ")");
  }
  if (isArray) return decodeArray(j, depth);
  const auto only = j.begin();
  const std::string& tag = only.key();
  const json& v = only.value();
  if (tag == "Integer") {
    // The range check has already run, so the narrowing cast loses nothing; 40000 is refused, not
    // wrapped.
    return Variant::integer(static_cast<int16_t>(integralOf<int16_t>(v, "an Integer (16 bits)")));
  }
  if (tag == "Long") return static_cast<int32_t>(integralOf<int32_t>(v, "a Long (32 bits)"));
  if (tag == "Double") return decodeDouble(v);
  if (tag == "Date") return decodeDate(v);
  if (tag == "Nothing") {
    if (!v.is_null()) fail("Nothing is written {\"Nothing\": null}");
    return Variant::nothing();
  }
  if (tag == "Dictionary") return decodeDictionary(v, depth);
  if (tag == "Collection") return decodeCollection(v, depth);
  if (tag == "Object") fail("an application object cannot be written in a script");
  fail("unknown value type \"" + tag +
       "\" (Integer, Long, Double, Date, Nothing, Dictionary, Collection, Array)");
}

Variant decodeBareInteger(const json& j) {
  // Each signedness is compared in its own type, so that no large unsigned number wraps into
  // range. 2147483647 becomes a Long; 2147483648 is refused rather than silently made a Double.
  if (j.is_number_unsigned() ? j.get<uint64_t>() <= INT32_MAX
                             : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX) {
    return static_cast<int32_t>(j.get<int64_t>());
  }
  fail("the number " + shown(j) +
       " does not fit in a Long (32 bits); write it with a decimal point, or as {\"Double\": " +
       shown(j) + "}");
}

Variant decodeAt(const json& j, int depth) {
  // The outermost value has depth 0 and each container passes depth + 1, so a plain value inside
  // 63 Collections is accepted and one inside 64 is refused.
  if (depth >= kMaxDepth) {
    fail("the value is nested more than " + std::to_string(kMaxDepth) + " levels deep");
  }
  switch (j.type()) {
    case json::value_t::null:
      return Variant();
    case json::value_t::string:
      return j.get<std::string>();
    case json::value_t::boolean:
      return j.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return decodeBareInteger(j);
    case json::value_t::number_float:
      return j.get<double>();
    case json::value_t::object:
      return decodeTagged(j, depth);
    case json::value_t::array:
      fail("a bare JSON array is no value; write {\"Collection\": [...]} or {\"Array\": [...]}");
    default:
      fail("no value is written " + shown(j));
  }
}

}  // namespace

// Empty, String and Boolean have a JSON form of their own and stay bare. Numbers are tagged
// because a bare one would lose its type: an Integer 5 written as 5 would read back as a Long.
OrderedJson encodeValue(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Empty:
      return nullptr;
    case Variant::Type::Integer:
      return tagged("Integer", value.asInteger());
    case Variant::Type::Long:
      return tagged("Long", value.asLong());
    case Variant::Type::Double:
      return tagged("Double", encodeDouble(value.asDouble()));
    case Variant::Type::Date:
      return tagged("Date", formatIsoDate(value.asDate()));
    case Variant::Type::String:
      return value.asString();
    case Variant::Type::Boolean:
      return value.asBoolean();
    case Variant::Type::Object:
      return encodeObject(value.asObject());
    case Variant::Type::Array:
      return encodeArray(value.asArray());
  }
  return nullptr;
}

Variant decodeValue(const nlohmann::json& json) { return decodeAt(json, 0); }

}  // namespace marlowick::cli
