// Visual Basic's conversions against their rules, for values of every kind (doubles and dates by
// their raw bits, so NaN, infinities and subnormals come up too): each conversion gives a value
// or raises 13 or 6, the integral ones round half to even within their range, CStr of a Double
// reads back as the same number to 15 significant digits, and IsNumeric says whether CDbl reads
// a text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "common/automation_error.hpp"
#include "common/convert.hpp"
#include "common/dates.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace marlowick;

double rawDouble(FuzzedDataProvider& in) {
  const uint64_t bits = in.ConsumeIntegral<uint64_t>();
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

Variant value(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return Variant();
    case 1:
      return Variant::integer(in.ConsumeIntegral<int16_t>());
    case 2:
      return Variant(in.ConsumeIntegral<int32_t>());
    case 3:
      return Variant(rawDouble(in));
    case 4:
      return Variant(in.ConsumeFloatingPoint<double>());
    case 5:
      return Variant(Date{rawDouble(in)});
    case 6:
      return Variant(in.ConsumeBool());
    default:
      return Variant(in.ConsumeRemainingBytesAsString());
  }
}

// The conversion's result, or the number it raised (13 or 6: nothing else for a plain value).
template <class F>
auto attempt(F convert) -> std::optional<decltype(convert())> {
  try {
    return convert();
  } catch (const AutomationError& e) {
    fuzz::require(e.number() == err::TypeMismatch || e.number() == err::Overflow,
                  "a conversion raised another error", std::to_string(e.number()));
    return std::nullopt;
  }
}

// An integral conversion is CDbl rounded half to even, or Overflow outside the target's range.
template <class Int, class F>
void integral(const std::optional<double>& number, F convert, const char* name) {
  const std::optional<Int> got = attempt(convert);
  if (!number) {
    fuzz::require(!got, name, "converts what CDbl refuses");
    return;
  }
  const double r = roundHalfEven(*number);
  const bool inRange = r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
                       r <= static_cast<double>(std::numeric_limits<Int>::max());
  fuzz::require(got.has_value() == inRange, name, "range check");
  if (got) fuzz::require(static_cast<double>(*got) == r, name, "is not CDbl rounded half to even");
}

void roundingRule(double d) {
  if (!std::isfinite(d)) return;
  const double r = roundHalfEven(d);
  fuzz::require(r == std::floor(r), "roundHalfEven gives a fraction");
  const double distance = std::fabs(r - d);
  fuzz::require(distance <= 0.5, "roundHalfEven moves by more than a half");
  if (distance == 0.5) fuzz::require(std::fmod(r, 2.0) == 0.0, "a half rounds to odd");
}

// CStr of a Double keeps 15 significant digits, which read back within one unit of the 15th.
// Only a magnitude that rounds up past the largest double does not read back.
void textRoundTrip(double d) {
  if (!std::isfinite(d)) return;
  const std::string text = formatDouble(d);
  const std::optional<double> back = parseNumber(text);
  if (!back) {
    fuzz::require(std::fabs(d) > 1.797693134862315e308, "CStr of a Double does not read back",
                  text);
    return;
  }
  const double tolerance = std::fabs(d) * 1e-14 + std::numeric_limits<double>::denorm_min();
  fuzz::require(std::fabs(*back - d) <= tolerance, "CStr of a Double reads back another number",
                text);
  fuzz::require(formatDouble(*back) == text, "CStr of a Double is not stable", text);
}

void checkValue(const Variant& v) {
  const std::optional<double> number = attempt([&] { return CDbl(v); });
  integral<int32_t>(number, [&] { return CLng(v); }, "CLng");
  integral<int16_t>(number, [&] { return CInt(v); }, "CInt");
  attempt([&] { return CBool(v); });
  const std::optional<std::string> text = attempt([&] { return CStr(v); });
  fuzz::require(text.has_value(), "CStr refuses a plain value");
  if (v.type() != Variant::Type::Date) {
    fuzz::require(IsNumeric(v) == number.has_value(), "IsNumeric disagrees with CDbl", *text);
  }
  if (v.isString()) {
    const std::optional<bool> flag = attempt([&] { return CBool(v); });
    if (*text == "True" || *text == "true") fuzz::require(flag == true, "CBool of True");
    if (*text == "False" || *text == "false") fuzz::require(flag == false, "CBool of False");
  }
  if (v.type() == Variant::Type::Double) {
    roundingRule(v.asDouble());
    textRoundTrip(v.asDouble());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  while (in.remaining_bytes() > 0) checkValue(value(in));
  return 0;
}
