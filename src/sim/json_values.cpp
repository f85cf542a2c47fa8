/*
 * Converts between JSON and Variant in both directions. Reading chooses by JSON type, sending bare
 * numbers and tagged objects to their own helpers, and a value that fits nothing raises an error
 * that names its place. Writing tags the types whose bare form could be read back as another one,
 * so a change to one direction needs the matching change in the other.
 */
#include "sim/json_values.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/dates.hpp"

namespace marlowick::sim {
namespace {

[[noreturn]] void bad(const std::string& where, const std::string& what) {
  throw std::invalid_argument(where + ": " + what);
}

// A whole number becomes a Long only if it fits 32 bits: 2147483647 does, while 2147483648 falls
// through and becomes a Double.
Variant numberFromJson(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    auto n = value.get<int64_t>();
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
      return Variant(static_cast<int32_t>(n));
    }
  }
  return Variant(value.get<double>());
}

Variant taggedFromJson(const nlohmann::json& value, const std::string& where) {
  // Exactly one key is required, so an empty object or one with two tags is refused before begin()
  // is read.
  if (value.size() != 1) bad(where, "expected a value");
  auto first = value.begin();
  const std::string tag = first.key();
  const nlohmann::json& inner = first.value();
  std::string place = where + "." + tag;
  // Tested before the content, so a misspelt tag is reported as an unknown type and not as bad
  // content.
  if (tag != "String" && tag != "Date" && tag != "Double" && tag != "Integer" && tag != "Long") {
    bad(place, "unknown value type");
  }
  if (tag == "String") {
    if (!inner.is_string()) bad(place, "expected a string");
    return Variant(inner.get<std::string>());
  }
  if (tag == "Date") {
    auto d = inner.is_string() ? parseIsoDate(inner.get<std::string>()) : std::nullopt;
    if (!d) bad(place, "expected an ISO date");
    return Variant(*d);
  }
  if (!inner.is_number()) bad(place, "expected a number");
  if (tag == "Double") return Variant(inner.get<double>());
  if (!inner.is_number_integer()) bad(place, "expected a whole number");
  auto n = inner.get<int64_t>();
  // A number outside its tag's range matches neither branch and ends at the error below: 40000
  // tagged Integer is refused, not widened to a Long.
  if (tag == "Integer" && n >= -32768 && n <= 32767) {
    return Variant::integer(static_cast<int16_t>(n));
  }
  if (tag == "Long" && n >= std::numeric_limits<int32_t>::min() &&
      n <= std::numeric_limits<int32_t>::max()) {
    return Variant(static_cast<int32_t>(n));
  }
  bad(place, "out of range");
}

}  // namespace

Variant variantFromJson(const nlohmann::json& value, const std::string& where) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return Variant();
    case nlohmann::json::value_t::boolean:
      return Variant(value.get<bool>());
    case nlohmann::json::value_t::string:
      return Variant(value.get<std::string>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return numberFromJson(value);
    case nlohmann::json::value_t::object:
      return taggedFromJson(value, where);
    default:
      bad(where, "expected a value");
  }
}

nlohmann::json variantToJson(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Empty:
      return nullptr;
    case Variant::Type::Integer:
      return {{"Integer", value.asInteger()}};
    case Variant::Type::Long:
      return value.asLong();
    case Variant::Type::Double: {
      double d = value.asDouble();
      // The finite test is needed because infinity equals its own floor. So 5 is written with the
      // tag and 2.5 without it.
      if (std::isfinite(d) && d == std::floor(d)) return {{"Double", d}};
      return d;
    }
    case Variant::Type::Date:
      return {{"Date", formatIsoDate(value.asDate())}};
    case Variant::Type::String:
      return value.asString();
    case Variant::Type::Boolean:
      return value.asBoolean();
    default:
      return nullptr;
  }
}

}  // namespace marlowick::sim
