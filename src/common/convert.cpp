// Visual Basic's conversions of a Variant, and how it reads and writes numbers.
#include "common/convert.hpp"
#include "common/dates.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace marlowick {

namespace {

[[noreturn]] void raise(int32_t number) { throw AutomationError(number); }

// Objects have no value of their own here: Nothing raises 91, any other object `otherError`.
[[noreturn]] void raiseForObject(const Variant& v, int32_t otherError) {
  raise(v.isNothing() ? err::ObjectNotSet : otherError);
}

// The numeric value of a variant as CDbl reads it.
double numericValue(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Empty:
      return 0.0;
    case Variant::Type::Integer:
      return v.asInteger();
    case Variant::Type::Long:
      return v.asLong();
    case Variant::Type::Double:
      return v.asDouble();
    case Variant::Type::Date:
      return v.asDate().serial;
    case Variant::Type::Boolean:
      return v.asBoolean() ? -1.0 : 0.0;
    case Variant::Type::String: {
      std::optional<double> d = parseNumber(v.asString());
      if (!d) raise(err::TypeMismatch);
      return *d;
    }
    case Variant::Type::Object:
      raiseForObject(v, err::TypeMismatch);
    case Variant::Type::Array:
      break;
  }
  raise(err::TypeMismatch);
}

// Rounds half to even and checks the range of the integral target.
template <class Int>
Int toIntegral(const Variant& v) {
  double r = roundHalfEven(numericValue(v));
  if (!(r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        r <= static_cast<double>(std::numeric_limits<Int>::max()))) {
    raise(err::Overflow);  // also NaN
  }
  return static_cast<Int>(r);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view stripBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits at `pos`; returns how many there were.
size_t skipDigits(std::string_view s, size_t& pos) {
  size_t start = pos;
  while (pos < s.size() && isDigit(s[pos])) ++pos;
  return pos - start;
}

// True when s (no blanks, no sign) is digits with at most one point and an optional exponent.
bool isDecimalNumber(std::string_view s) {
  size_t pos = 0;
  size_t digits = skipDigits(s, pos);
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    digits += skipDigits(s, pos);
  }
  if (digits == 0) return false;
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    ++pos;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
    if (skipDigits(s, pos) == 0) return false;
  }
  return pos == s.size();
}

// "&H" and one to eight hexadecimal digits, read as a 32-bit value ("&HFFFFFFFF" is -1).
std::optional<double> parseHex(std::string_view s) {
  std::string_view digits = s.substr(2);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return static_cast<double>(static_cast<int32_t>(value));
}

// The exponent-form suffix: "E+16", "E-07", "E+100".
std::string exponentText(int exponent) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return std::string("E") + (exponent < 0 ? '-' : '+') + digits;
}

// Places the decimal point in the significant digits for a decimal exponent of -4..14.
std::string plainText(const std::string& digits, int exponent) {
  if (exponent < 0)
    return std::string("0.").append(static_cast<size_t>(-exponent - 1), '0') + digits;
  size_t intDigits = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= intDigits) return digits + std::string(intDigits - digits.size(), '0');
  return digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  std::string_view s = stripBlanks(text);
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) return parseHex(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (!isDecimalNumber(s)) return std::nullopt;
  double value = 0.0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;  // out of range
  return negative ? -value : value;
}

std::string formatDouble(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
  if (d == 0.0) return "0";
  // A whole number of at most 15 digits is its digits (the common case, made without the
  // scientific form below).
  if (std::fabs(d) < 1e15 && d == std::trunc(d)) return std::to_string(static_cast<long long>(d));
  // 15 significant digits, rounded: "d.ddddddddddddddde±x".
  char buf[32];
  char* end =
      std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific, 14).ptr;
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  size_t e = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), end, exponent);
  std::string digits = std::string(1, sci[0]) + std::string(sci.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string body;
  if (exponent >= -4 && exponent <= 14) {
    body = plainText(digits, exponent);
  } else {
    body = digits.substr(0, 1);
    if (digits.size() > 1) body.append(".").append(digits, 1);
    body += exponentText(exponent);
  }
  if (d < 0) body.insert(0, 1, '-');
  return body;
}

double roundHalfEven(double d) {
  if (!std::isfinite(d)) return d;
  double f = std::floor(d);
  double diff = d - f;
  if (diff < 0.5) return f;
  if (diff > 0.5) return f + 1.0;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

std::string CStr(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Empty:
      return "";
    case Variant::Type::Integer:
      return std::to_string(v.asInteger());
    case Variant::Type::Long:
      return std::to_string(v.asLong());
    case Variant::Type::Double:
      return formatDouble(v.asDouble());
    case Variant::Type::Date:
      return formatVbDate(v.asDate());
    case Variant::Type::String:
      return v.asString();
    case Variant::Type::Boolean:
      return v.asBoolean() ? "True" : "False";
    case Variant::Type::Object:
      raiseForObject(v, err::NotSupported);
    case Variant::Type::Array:
      break;
  }
  raise(err::TypeMismatch);
}

int32_t CLng(const Variant& v) { return toIntegral<int32_t>(v); }

int16_t CInt(const Variant& v) { return toIntegral<int16_t>(v); }

double CDbl(const Variant& v) { return numericValue(v); }

bool CBool(const Variant& v) {
  if (v.isString()) {
    std::string_view s = stripBlanks(v.asString());
    auto equalsIgnoringCase = [s](std::string_view word) {
      if (s.size() != word.size()) return false;
      for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 'a' + 'A') : s[i];
        if (c != word[i]) return false;
      }
      return true;
    };
    if (equalsIgnoringCase("TRUE")) return true;
    if (equalsIgnoringCase("FALSE")) return false;
  }
  if (v.type() == Variant::Type::Boolean) return v.asBoolean();
  return numericValue(v) != 0.0;
}

bool IsNumeric(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Integer:
    case Variant::Type::Long:
    case Variant::Type::Double:
    case Variant::Type::Boolean:
      return true;
    case Variant::Type::String:
      return parseNumber(v.asString()).has_value();
    case Variant::Type::Date:
    case Variant::Type::Object:
    case Variant::Type::Array:
      return false;
  }
  return false;
}

}  // namespace marlowick
