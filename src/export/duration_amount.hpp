#pragma once
// Durations as the relations carry them: an amount and a unit code. The application reports a
// duration either as a number of minutes or as a text of a number and one unit letter.
#include <cstdint>

#include "common/collection.hpp"
#include "common/variant.hpp"

namespace marlowick {

// The unit codes of exported amounts, after the upper-cased unit letter.
enum DurationUnitCode : int16_t {
  kUnitMinutes = 0,  // "M"
  kUnitHours = 1,    // "H"
  kUnitDays = 2,     // "D"
  kUnitWeeks = 3,    // "W"
};

// How the whole number read from a text is delivered: a Long (task links) or a Double
// (assignments).
enum class TextAmount { Long, Double };

// Appends the amount and, where there is one, its unit code (an Integer) to the relation.
// A numeric value (a number or a text that reads as one) is minutes: its text, trimmed and
// rounded to a whole number, divided by 60, in hours. Any other value is a text: the whole
// number before its last character, and the unit of that character when it is M, H, D or W (any
// case); no unit element for any other character ("50%"). Fails with 13 when the number part is
// no number, and with 5 for an empty text.
void appendDurationAmount(Collection& relation, const Variant& value, TextAmount textAmount);

}  // namespace marlowick
