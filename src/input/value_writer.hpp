#pragma once
// Variants written as JSON text straight into a buffer, with no tree of the whole value between:
// a 20,000-task answer is written in about the time the component takes to build it.
//
// Typed writes the host scope of input/value_codec.hpp byte for byte as encodeValue(...).dump()
// does (invalid UTF-8 replaced by U+FFFD). Plain writes a value as a JSON program reads it: a
// Dictionary as an object, a Collection or Array as an array, Integer, Long and Double as bare
// numbers (the non-finite doubles as "NaN", "Infinity", "-Infinity"), a Date as its text
// "2025-01-06T08:00:00", Nothing as null.
#include <string>
#include <string_view>

#include "common/variant.hpp"

namespace marlowick::input {

enum class ValueStyle { Typed, Plain };

void writeValue(std::string& out, const Variant& value, ValueStyle style = ValueStyle::Typed);
// A JSON string: quoted and escaped as the typed writing escapes it.
void writeJsonString(std::string& out, std::string_view text);
// A double as JSON writes it ("1.5", "100.0", "1e+20"); "NaN", "Infinity", "-Infinity" quoted.
void writeJsonDouble(std::string& out, double d);

}  // namespace marlowick::input
