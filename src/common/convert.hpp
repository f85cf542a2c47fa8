#pragma once
// Visual Basic's conversions of a Variant. Each raises 13 (Type mismatch) for a value that is no
// number (or has no text), 6 (Overflow) outside the target's range, and 91 or 438 for objects.
// Integral targets round half to even (2.5 -> 2, 3.5 -> 4).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/variant.hpp"

namespace marlowick {

std::string CStr(
    const Variant& v);  // Empty "", Boolean "True"/"False", Double as Visual Basic prints it
int32_t CLng(const Variant& v);
int16_t CInt(const Variant& v);
double CDbl(const Variant& v);
bool CBool(const Variant& v);  // numbers: non-zero is True; text "True"/"False" or a number
// Visual Basic's IsNumeric: numbers, Booleans and Empty are numeric; a string is when it reads as
// a number (blanks around it, a sign, digits with one decimal point, an exponent).
bool IsNumeric(const Variant& v);

// The number a text reads as (the IsNumeric rule), or nothing.
std::optional<double> parseNumber(std::string_view text);
// How Visual Basic writes a Double: up to 15 significant digits, "E+nn" for large or small
// magnitudes ("1.5", "0.1", "1E+16", "-2.5E-07").
std::string formatDouble(double d);
// Round half to even.
double roundHalfEven(double d);

}  // namespace marlowick
