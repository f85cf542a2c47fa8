/*
 * Appends Variants to the caller's string as JSON text. writeValue picks the typed or the plain
 * writer; both let writeCommon try first and then handle the remaining types themselves.
 * Containers are given the writer to use for their items, so one style holds all the way down. The
 * typed forms mirror encodeValue in the value codec, so a change to either has to be made in both.
 */
#include "input/value_writer.hpp"

#include <charconv>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "common/collection.hpp"
#include "common/dates.hpp"
#include "common/dictionary.hpp"
#include "common/utf8.hpp"

namespace marlowick::input {
namespace {

template <class Int>
void writeInteger(std::string& out, Int n) {
  // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the conversion has
  // room and ec needs no test.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end);
}

// The escapes JSON needs, the others of the control characters as \u00xx (lower-case digits).
void writeEscaped(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  const auto byte = static_cast<unsigned char>(c);
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would be
// negative, count as less than 0x20 and be escaped one by one.
bool needsEscape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

// Opens {"Tag": and leaves the value to the caller.
void openTagged(std::string& out, std::string_view tag) {
  // The tag is written without escaping, so it must hold no quote or backslash; callers pass
  // literals. They also write the closing brace.
  out += "{\"";
  out += tag;
  out += "\":";
}

// Declared ahead because writeObject and these two call each other for nested values.
void writeTyped(std::string& out, const Variant& value);
void writePlain(std::string& out, const Variant& value);

using Writer = void (*)(std::string&, const Variant&);

// A key a with the Long 1 is written {"a":1} when plain and [["a",{"Long":1}]] when typed. The
// write function must match the plain flag, or the two styles would mix.
void writeDictionary(std::string& out, const Dictionary& dict, Writer write, bool plain) {
  out += plain ? '{' : '[';
  bool first = true;
  for (const auto& [key, item] : dict) {
    if (!first) out += ',';
    first = false;
    if (!plain) out += '[';
    writeJsonString(out, key);
    out += plain ? ':' : ',';
    write(out, item);
    if (!plain) out += ']';
  }
  out += plain ? '}' : ']';
}

// No space follows a comma, here or in the other writers, because the compact dump() that the
// typed style must equal has none.
template <class Items>
void writeList(std::string& out, const Items& items, Writer write) {
  out += '[';
  bool first = true;
  for (const Variant& item : items) {
    if (!first) out += ',';
    first = false;
    write(out, item);
  }
  out += ']';
}

// Nothing, a Dictionary, a Collection or another object (by its type name).
void writeObject(std::string& out, const ObjectPtr& object, bool plain) {
  const Writer write = plain ? writePlain : writeTyped;
  if (!object) {
    out += plain ? "null" : "{\"Nothing\":null}";
    return;
  }
  // Cast without sharing: an answer has an object for every record.
  if (const auto* dict = dynamic_cast<const Dictionary*>(object.get())) {
    if (!plain) openTagged(out, "Dictionary");
    writeDictionary(out, *dict, write, plain);
    if (!plain) out += '}';
    return;
  }
  if (const auto* coll = dynamic_cast<const Collection*>(object.get())) {
    if (!plain) openTagged(out, "Collection");
    writeList(out, *coll, write);
    if (!plain) out += '}';
    return;
  }
  // Both styles write another object this way, so even plain output can hold a tagged object such
  // as {"Object":"Task"}.
  openTagged(out, "Object");
  writeJsonString(out, object->typeName());
  out += '}';
}

// What both styles write alike: Empty, String, Boolean.
bool writeCommon(std::string& out, const Variant& value) {
  // False means nothing was written, so the caller can go on to write the value itself.
  switch (value.type()) {
    case Variant::Type::Empty:
      out += "null";
      return true;
    case Variant::Type::String:
      writeJsonString(out, value.asString());
      return true;
    case Variant::Type::Boolean:
      out += value.asBoolean() ? "true" : "false";
      return true;
    default:
      return false;
  }
}

// Cases that open a tag leave by break and share the closing brace at the end. Object returns
// instead, since writeObject closes whatever it opens.
void writeTyped(std::string& out, const Variant& value) {
  if (writeCommon(out, value)) return;
  switch (value.type()) {
    case Variant::Type::Integer:
      openTagged(out, "Integer");
      writeInteger(out, value.asInteger());
      break;
    case Variant::Type::Long:
      openTagged(out, "Long");
      writeInteger(out, value.asLong());
      break;
    case Variant::Type::Double:
      openTagged(out, "Double");
      writeJsonDouble(out, value.asDouble());
      break;
    case Variant::Type::Date:
      openTagged(out, "Date");
      writeJsonString(out, formatIsoDate(value.asDate()));
      break;
    case Variant::Type::Object:
      writeObject(out, value.asObject(), false);
      return;
    case Variant::Type::Array:
      openTagged(out, "Array");
      writeList(out, value.asArray().items, writeTyped);
      // Still inside the object opened for "Array", and after the items, as encodeArray orders the
      // two keys.
      out += ",\"lbound\":";
      writeInteger(out, value.asArray().lbound);
      break;
    default:
      out += "null";
      return;
  }
  out += '}';
}

// Plain text does not keep the types: Integer and Long look alike, a Date becomes a string and an
// Array loses its lower bound. decodeValue therefore cannot restore the value from it.
void writePlain(std::string& out, const Variant& value) {
  if (writeCommon(out, value)) return;
  switch (value.type()) {
    case Variant::Type::Integer:
      writeInteger(out, value.asInteger());
      return;
    case Variant::Type::Long:
      writeInteger(out, value.asLong());
      return;
    case Variant::Type::Double:
      writeJsonDouble(out, value.asDouble());
      return;
    case Variant::Type::Date:
      writeJsonString(out, formatIsoDate(value.asDate()));
      return;
    case Variant::Type::Object:
      writeObject(out, value.asObject(), true);
      return;
    case Variant::Type::Array:
      writeList(out, value.asArray().items, writePlain);
      return;
    default:
      out += "null";
      return;
  }
}

}  // namespace

void writeJsonString(std::string& out, std::string_view text) {
  if (invalidUtf8(text) != std::string_view::npos) {
    // Malformed text is rare; JSON's own writer replaces it as the tree would have.
    out += nlohmann::json(std::string(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // dump() has already written the surrounding quotes.
    return;
  }
  out += '"';
  // Stretches without escapes are appended whole. For a"b the quote at index 1 appends a, then the
  // escape, and start becomes 2; the append after the loop adds b. If the last character was
  // escaped, start equals the size and that append adds nothing.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!needsEscape(text[i])) continue;
    out.append(text, start, i - start);
    writeEscaped(out, text[i]);
    start = i + 1;
  }
  out.append(text, start, text.size() - start);
  out += '"';
}

void writeJsonDouble(std::string& out, double d) {
  // These cases must come before dump(), which writes non-finite numbers as null. The quotes are
  // part of the output, and decodeDouble reads these same three names.
  if (std::isnan(d)) {
    out += "\"NaN\"";
  } else if (std::isinf(d)) {
    out += d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  } else {
    out += nlohmann::json(d).dump();  // the shortest text that reads back as the same double
  }
}

void writeValue(std::string& out, const Variant& value, ValueStyle style) {
  if (style == ValueStyle::Typed) {
    writeTyped(out, value);
  } else {
    writePlain(out, value);
  }
}

}  // namespace marlowick::input
