/*
 * Turns Variants into JSON trees and JSON trees back into Variants. encodeValue chooses a form by
 * the Variant's type and the scope, and containers call it again for their items. decodeValue
 * starts decodeAt at depth 0; bare values are settled there, while an object goes to decodeTagged,
 * which picks a decoder by its key and may recurse. Depth is passed down by hand, so each
 * container adds the JSON levels it opens. A refusal is thrown as ValueError and gains its place
 * in the value on the way out.
 */
#include "input/value_codec.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/collection.hpp"
#include "common/dates.hpp"
#include "common/dictionary.hpp"
#include "input/json_text.hpp"

namespace marlowick::input {
namespace {

using nlohmann::json;

// --- output ---------------------------------------------------------------------------------

OrderedJson tagged(const char* tag, OrderedJson value) {
  OrderedJson out = OrderedJson::object();
  out[tag] = std::move(value);
  return out;
}

// JSON has no text for the non-finite doubles; they are written as these strings.
OrderedJson encodeDouble(double d, ValueScope scope) {
  // The non-finite doubles go first and are tagged in both scopes: a bare "NaN" would be decoded
  // as a String, and a NaN differs from its own floor, so the World test below would let it out
  // bare.
  if (std::isnan(d)) return tagged("Double", "NaN");
  if (std::isinf(d)) return tagged("Double", d > 0 ? "Infinity" : "-Infinity");
  // A bare integral number would read back as a Long.
  if (scope == ValueScope::World && d != std::floor(d)) return d;
  return tagged("Double", d);  // the shortest text that reads back as the same double
}

// A null pointer is Nothing. An object that is neither a Dictionary nor a Collection is reduced to
// its type name, which decodeHostObject refuses to read back.
OrderedJson encodeObject(const ObjectPtr& object) {
  if (!object) return tagged("Nothing", nullptr);
  if (auto dict = std::dynamic_pointer_cast<Dictionary>(object)) {
    // Starting from array() makes an empty Dictionary encode as []; a default-constructed value
    // would be null, which listOf refuses. The Collection and Array lists start the same way.
    OrderedJson entries = OrderedJson::array();
    // Items are encoded in encodeValue's default scope, Host, so a Long inside a container always
    // carries its tag.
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

// The lower bound stands beside the items in the same object: a Long 5 and the text a from lower
// bound 1 become {"Array":[{"Long":5},"a"],"lbound":1}.
OrderedJson encodeArray(const Array& array) {
  OrderedJson items = OrderedJson::array();
  for (const Variant& item : array.items) items.push_back(encodeValue(item));
  OrderedJson out = tagged("Array", std::move(items));
  out["lbound"] = array.lbound;
  return out;
}

// --- input ----------------------------------------------------------------------------------

[[noreturn]] void fail(const std::string& message) { throw ValueError(message); }

// Runs decode() and prefixes any failure with where in the enclosing value it happened.
template <class F>
auto within(const std::string& place, F&& decode) {
  // Nested calls each put their place in front, so the outermost comes first, as in "Dictionary
  // entry 2: Array element 0: ...". Exceptions other than ValueError pass through unchanged.
  try {
    return decode();
  } catch (const ValueError& e) {
    throw ValueError(place + ": " + e.what());
  }
}

// Quotes a value in a message in at most 60 bytes: a text of 61 is cut to 57 and three dots. The
// replace handler keeps malformed UTF-8 from raising an error of its own while the message is
// built.
std::string shown(const json& j) {
  std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// An integral JSON number within [low, high]; what names the target in messages. Numbers of 2^63
// and above are held unsigned and compared as such, so none wraps into range.
int64_t integral(const json& j, int64_t low, int64_t high, const char* what) {
  // True for signed and unsigned storage alike, but not for a number held as floating point, so
  // 3.0 is refused even though it is whole.
  if (!j.is_number_integer()) fail(std::string(what) + " must be an integer, not " + shown(j));
  // The cast needs high to be zero or more. With high 32767, a parsed 40000 is unsigned and stops
  // here, while -40000 is signed and is caught by the check against low.
  if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(high)) {
    fail(shown(j) + " is out of the range of " + what);
  }
  int64_t n = j.get<int64_t>();
  if (n < low || n > high) fail(shown(j) + " is out of the range of " + what);
  return n;
}

// The result has been checked against T's limits, so callers can narrow it to T without losing
// anything.
template <class T>
int64_t integralOf(const json& j, const char* what) {
  return integral(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), what);
}

// depth counts the JSON levels of arrays and objects around j.
Variant decodeAt(const json& j, ValueScope scope, size_t depth);

// Integers are accepted here as well, so {"Double": 5} gives 5.0. The three names must match
// exactly, including case.
Variant decodeDouble(const json& j) {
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

const json& listOf(const json& j, const char* tag) {
  if (!j.is_array()) fail(std::string("a ") + tag + " holds a JSON array, not " + shown(j));
  return j;
}

// depth counts the tag's object; a Dictionary's values are two levels further in.
Variant decodeDictionary(const json& j, size_t depth) {
  // At the top of a value the tag's object is level 1, the list level 2 and the pair level 3, so
  // an item has depth + 2 = 3 levels around it.
  auto dict = std::make_shared<Dictionary>();
  size_t n = 0;
  for (const json& entry : listOf(j, "Dictionary")) {
    // Entries are numbered from 1 in messages, unlike Array elements, which go by their index.
    within("Dictionary entry " + std::to_string(++n), [&] {
      if (!entry.is_array() || entry.size() != 2) {
        fail("an entry is a [key, value] pair, not " + shown(entry));
      }
      if (!entry[0].is_string()) fail("the key must be a string, not " + shown(entry[0]));
      const std::string key = entry[0].get<std::string>();
      // Tested before add, so a repeated key is refused with its entry number. Whether two keys
      // are the same is decided by the Dictionary's own exists.
      if (dict->exists(key)) fail("the key " + shown(entry[0]) + " appears twice");
      dict->add(key, decodeAt(entry[1], ValueScope::Host, depth + 2));
    });
  }
  return dict;
}

// The list is the only level between the tag's object and an item, hence depth + 1.
Variant decodeCollection(const json& j, size_t depth) {
  auto coll = std::make_shared<Collection>();
  size_t n = 0;
  for (const json& item : listOf(j, "Collection")) {
    coll->add(within("Collection item " + std::to_string(++n),
                     [&] { return decodeAt(item, ValueScope::Host, depth + 1); }));
  }
  return coll;
}

// Takes the whole tagged object and not just the value under "Array", because lbound is a sibling
// key. Without that key the Array keeps its default lower bound.
Variant decodeArray(const json& j, size_t depth) {
  Array array;
  if (auto lb = j.find("lbound"); lb != j.end()) {
    array.lbound = static_cast<int32_t>(
        within("lbound", [&] { return integralOf<int32_t>(*lb, "a 32-bit lower bound"); }));
  }
  for (const json& item : listOf(j["Array"], "Array")) {
    // The lower bound must be read before the items, as messages name an element by its index:
    // with lbound 1, the third element is 1 + 2 = 3. The sum is made in 64 bits, so it cannot
    // overflow.
    const int64_t index = array.lbound + static_cast<int64_t>(array.items.size());
    array.items.push_back(within("Array element " + std::to_string(index),
                                 [&] { return decodeAt(item, ValueScope::Host, depth + 1); }));
  }
  // With lbound 2147483647 one element fits, but a second would have the index 2147483648 and is
  // refused. An empty Array has the upper bound lbound - 1 and passes.
  if (array.lbound + static_cast<int64_t>(array.items.size()) - 1 >
      std::numeric_limits<int32_t>::max()) {
    fail("the Array's upper bound is out of the 32-bit range");
  }
  return Variant(std::move(array));
}

// "Object" is listed although it cannot be decoded, so that it gets a message of its own and not
// the one for an unknown type.
bool holdsObjects(const std::string& tag) {
  return tag == "Nothing" || tag == "Dictionary" || tag == "Collection" || tag == "Array" ||
         tag == "Object";
}

// The types a value object may name, for messages.
const char* tagsOf(ValueScope scope) {
  return scope == ValueScope::World
             ? "Integer, Long, Double, Date, String"
             : "Integer, Long, Double, Date, String, Nothing, Dictionary, Collection, Array";
}

// "Array" is handled before this call, so of the tags holdsObjects accepts only "Object" reaches
// the last line.
Variant decodeHostObject(const std::string& tag, const json& v, size_t depth) {
  if (tag == "Nothing") {
    if (!v.is_null()) fail("Nothing is written {\"Nothing\": null}");
    return Variant::nothing();
  }
  if (tag == "Dictionary") return decodeDictionary(v, depth);
  if (tag == "Collection") return decodeCollection(v, depth);
  fail("an application object cannot be written in a script");
}

Variant decodeTagged(const json& j, ValueScope scope, size_t depth) {
  const bool isArray = j.contains("Array");
  // An empty object fails here too. The one second key allowed is lbound, and only next to
  // "Array".
  if (j.size() != 1 && !(isArray && j.size() == 2 && j.contains("lbound"))) {
    fail("a value object has exactly one key naming its type (" + shown(j) + ")");
  }
  const std::string tag = isArray ? "Array" : j.begin().key();
  const json& v = j.begin().value();
  // Refused before the content is looked at, so a world gets this message even when the container
  // is malformed as well.
  if (holdsObjects(tag) && scope == ValueScope::World) {
    fail("a world holds no " + tag + " values (only " + tagsOf(scope) +
         ", and plain strings, numbers, true, false and null)");
  }
  if (tag == "Integer") {
    return Variant::integer(static_cast<int16_t>(integralOf<int16_t>(v, "an Integer (16 bits)")));
  }
  if (tag == "Long") return static_cast<int32_t>(integralOf<int32_t>(v, "a Long (32 bits)"));
  if (tag == "Double") return decodeDouble(v);
  if (tag == "Date") return decodeDate(v);
  if (tag == "String") {
    if (!v.is_string()) fail("a String must be a JSON string, not " + shown(v));
    return v.get<std::string>();
  }
  if (tag == "Array") return decodeArray(j, depth);
  if (holdsObjects(tag)) return decodeHostObject(tag, v, depth);
  fail("unknown value type \"" + tag + "\" (" + tagsOf(scope) + ")");
}

// Each storage kind is compared in its own type, so a huge unsigned number cannot wrap into range.
// 2147483647 and -2147483648 pass; 2147483648 is refused.
Variant decodeBareInteger(const json& j) {
  if (j.is_number_unsigned() ? j.get<uint64_t>() <= INT32_MAX
                             : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX) {
    return static_cast<int32_t>(j.get<int64_t>());
  }
  fail("the number " + shown(j) +
       " does not fit in a Long (32 bits); write it with a decimal point, or as {\"Double\": " +
       shown(j) + "}");
}

// A container with 99 levels around it is the hundredth and is accepted; with 100 around it, it is
// refused. Plain values are not limited, since they open no level.
Variant decodeAt(const json& j, ValueScope scope, size_t depth) {
  // Parsed text cannot nest deeper; this guards values built some other way.
  if (j.is_structured() && depth >= kMaxJsonDepth) {
    fail("the value nests deeper than " + std::to_string(kMaxJsonDepth) +
         " levels of arrays and objects");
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
      // The object itself is counted here, so the decoders below receive a depth that includes it.
      return decodeTagged(j, scope, depth + 1);
    case json::value_t::array:
      if (scope == ValueScope::World) fail("a JSON array is no value in a world");
      fail("a bare JSON array is no value; write {\"Collection\": [...]} or {\"Array\": [...]}");
    default:
      fail("no value is written " + shown(j));
  }
}

}  // namespace

// Integer and Date are tagged in both scopes, because a bare number would be decoded as a Long and
// a bare text as a String.
OrderedJson encodeValue(const Variant& value, ValueScope scope) {
  const bool host = scope == ValueScope::Host;
  switch (value.type()) {
    case Variant::Type::Empty:
      return nullptr;
    case Variant::Type::Integer:
      return tagged("Integer", value.asInteger());
    case Variant::Type::Long:
      return host ? tagged("Long", value.asLong()) : OrderedJson(value.asLong());
    case Variant::Type::Double:
      return encodeDouble(value.asDouble(), scope);
    case Variant::Type::Date:
      return tagged("Date", formatIsoDate(value.asDate()));
    case Variant::Type::String:
      return value.asString();
    case Variant::Type::Boolean:
      return value.asBoolean();
    case Variant::Type::Object:
      // The application refuses objects as world values, so a world never holds one.
      return host ? encodeObject(value.asObject()) : OrderedJson();
    case Variant::Type::Array:
      return host ? encodeArray(value.asArray()) : OrderedJson();
  }
  return nullptr;
}

Variant decodeValue(const nlohmann::json& json, ValueScope scope) {
  return decodeAt(json, scope, 0);
}

}  // namespace marlowick::input
