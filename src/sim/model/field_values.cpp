/*
 * Turns typed or passed-in values into numbers, dates and minute counts, and formats such results
 * as the text a field shows. normaliseField ties the two halves together: it picks a parser by the
 * field's kind, applies that kind's limits and formats the result, so "90m" in a work field comes
 * out as "1.5 hrs". A parser answers unusable text with an empty optional, which its callers here
 * pass on. parseAmount, toAppDate and toWholeNumber branch on a Variant's type first and send
 * strings through the text parsers. No state is kept between calls.
 */
#include "sim/model/field_values.hpp"

#include "sim/formats/units.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "common/convert.hpp"
#include "common/dates.hpp"
#include "common/text.hpp"

namespace marlowick::sim {
namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Reads digits at pos; false when there are none.
bool readInt(std::string_view s, size_t& pos, int& value, size_t maxDigits = 4) {
  // pos ends after the last digit taken. Digits beyond maxDigits stay unread, so "123/4/25" yields
  // month 12 and then fails where the caller expects '/'. The limits used here, 2 and 4, also keep
  // value far from overflow.
  size_t start = pos;
  value = 0;
  while (pos < s.size() && isDigit(s[pos]) && pos - start < maxDigits) {
    value = value * 10 + (s[pos++] - '0');
  }
  return pos > start;
}

void skipSpaces(std::string_view s, size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
}

// "h:mm[:ss] [AM|PM]" or "H:mm[:ss]" from pos to the end.
bool readTime(std::string_view s, size_t pos, DateParts& p) {
  if (!readInt(s, pos, p.hour, 2) || pos >= s.size() || s[pos++] != ':') return false;
  if (!readInt(s, pos, p.minute, 2) || p.minute > 59) return false;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!readInt(s, pos, p.second, 2) || p.second > 59) return false;
  }
  skipSpaces(s, pos);
  // Everything left after the spaces has to be the suffix, so trailing text of another sort makes
  // the time fail.
  std::string suffix = upper(s.substr(pos));
  // The hour is checked only now because its range depends on the suffix: 0 to 23 without one, 1
  // to 12 with one. "13:00" passes and "13:00 PM" does not.
  if (suffix.empty()) return p.hour <= 23;
  if (suffix != "AM" && suffix != "PM") return false;
  if (p.hour < 1 || p.hour > 12) return false;
  // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM is hour 0, 12 PM is
  // hour 12 and 1 PM is hour 13.
  p.hour = p.hour % 12 + (suffix == "PM" ? 12 : 0);
  return true;
}

std::optional<Date> parseSlashDate(std::string_view s, bool finishTime) {
  size_t pos = 0;
  // A weekday before the date, as the application shows it ("Mon 1/6/25").
  if (s.size() > 4 && std::isalpha(static_cast<unsigned char>(s[0])) && s[3] == ' ') pos = 4;
  DateParts p;
  if (!readInt(s, pos, p.month, 2) || pos >= s.size() || s[pos++] != '/') return std::nullopt;
  if (!readInt(s, pos, p.day, 2) || pos >= s.size() || s[pos++] != '/') return std::nullopt;
  size_t yearStart = pos;
  if (!readInt(s, pos, p.year, 4)) return std::nullopt;
  // The count of digits decides, not the value: "29" is 2029, "30" is 1930, "0029" is the year 29,
  // and one or three digits are refused.
  if (pos - yearStart == 2)
    p.year += p.year < 30 ? 2000 : 1900;
  else if (pos - yearStart != 4)
    return std::nullopt;
  // The month is tested first, so daysInMonth is called only with a month from 1 to 12. The
  // two-digit year has to be expanded by now, as February's length depends on it.
  if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > daysInMonth(p.year, p.month)) {
    return std::nullopt;
  }
  skipSpaces(s, pos);
  if (pos == s.size()) {
    p.hour = finishTime ? 17 : 8;
  } else if (!readTime(s, pos, p)) {
    return std::nullopt;
  }
  return fromParts(p);
}

// The largest cost a field takes: a trillion, whose cents a double still holds exactly.
constexpr double kMostCost = 1e12;

// Puts a comma wherever the digits still to come are a multiple of three: 1234567 becomes
// "1,234,567". The number must not be negative, since a minus sign would be counted as a digit and
// -123 would give "-,123".
std::string withGrouping(long long whole) {
  std::string digits = std::to_string(whole);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string formatCost(double amount) {
  // Rounding to whole cents before splitting lets a carry reach the dollars: 1.999 is 200 cents,
  // shown as "$2.00". The sign is added back only when some cents remain, so -0.004 shows as
  // "$0.00" without a minus.
  long long cents = std::llround(std::fabs(amount) * 100);
  char fraction[4];
  std::snprintf(fraction, sizeof fraction, "%02lld", cents % 100);
  return std::string(amount < 0 && cents > 0 ? "-" : "") + "$" + withGrouping(cents / 100) + "." +
         fraction;
}

}  // namespace

std::optional<double> parseCost(std::string_view text) {
  std::string t = trim(text);
  bool negative = false;
  if (!t.empty() && t[0] == '-') {
    negative = true;
    t.erase(0, 1);
  }
  if (!t.empty() && t[0] == '$') t.erase(0, 1);
  std::erase(t, ',');
  auto n = parseNumber(t);
  // The one sign allowed stands before the dollar sign and has been taken off already. A sign
  // still in front here means text such as "$-5" or "--5", which is refused.
  if (!n || t.empty() || t[0] == '-' || t[0] == '+') return std::nullopt;
  if (*n > kMostCost) return std::nullopt;  // shown to the cent, which larger amounts lose
  return negative ? -*n : *n;
}

namespace {

// The percent sign is optional, and "50%" and "50" both give 50. No range is applied here; the
// callers set their own.
std::optional<double> parsePercent(std::string_view text) {
  std::string t = trim(text);
  if (!t.empty() && t.back() == '%') t.pop_back();
  return parseNumber(t);
}

std::string rounded2(double v) { return formatDouble(std::round(v * 100) / 100); }

std::string formatHours(double minutes) {
  // Rounded to hundredths before the unit is chosen, so 60.1 minutes compares equal to 1 and reads
  // "1 hr".
  double hours = std::round(minutes / 60 * 100) / 100;
  return formatDouble(hours) + (hours == 1 ? " hr" : " hrs");
}

std::optional<std::string> normaliseFlag(std::string_view text) {
  std::string t = upper(trim(text));
  if (t == "YES" || t == "TRUE" || t == "1" || t == "-1") return "Yes";
  if (t == "NO" || t == "FALSE" || t == "0") return "No";
  return std::nullopt;
}

}  // namespace

std::string formatAppDate(Date d) {
  // Hours 0 and 12 both show as 12, told apart by AM and PM. Seconds are not shown, so a date read
  // back from this text has lost them.
  DateParts p = toParts(d);
  int hour = p.hour % 12 == 0 ? 12 : p.hour % 12;
  char buf[64];
  // Years below 1000 in four digits: "1/1/50" would read back as 1950, "1/1/100" not at all.
  std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d %s", p.month, p.day, p.year, hour, p.minute,
                p.hour < 12 ? "AM" : "PM");
  return buf;
}

std::optional<Date> parseAppDate(std::string_view text, bool finishTime) {
  std::string t = trim(text);
  // A '-' after four characters marks the ISO form, and a text that then fails as ISO is not tried
  // as a slash date. Exactly ten characters means no time of day was given, so the default hour is
  // filled in.
  if (t.size() >= 10 && t[4] == '-') {
    auto d = parseIsoDate(t);
    if (d && t.size() == 10) {
      DateParts p = toParts(*d);
      p.hour = finishTime ? 17 : 8;
      return fromParts(p);
    }
    return d;
  }
  return parseSlashDate(t, finishTime);
}

std::optional<Duration> parseDuration(std::string_view text, double plainUnit) {
  std::string t = trim(text);
  if (auto iso = units::isoMinutes(t)) return Duration{*iso, false};
  size_t pos = 0;
  if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) ++pos;
  // The scan takes digits and points but no exponent, so "2ed" splits into 2 and the unit "ed".
  // The flag refuses a text with no digit at all, such as "-" or ".".
  bool digits = false;
  while (pos < t.size() && (isDigit(t[pos]) || t[pos] == '.')) digits |= isDigit(t[pos++]);
  if (!digits) return std::nullopt;
  auto number = parseNumber(t.substr(0, pos));
  if (!number) return std::nullopt;
  skipSpaces(t, pos);
  std::string unit = t.substr(pos);
  if (!unit.empty() && unit.back() == '?') unit.pop_back();  // an estimate
  // With no unit the caller's plainUnit decides: "5" is 2400 minutes for a duration field (480 a
  // day) and 300 for a work field (60 an hour).
  if (unit.empty()) return Duration{*number * plainUnit, false};
  auto named = units::unitNamed(unit);
  if (!named) return std::nullopt;
  return Duration{*number * named->minutes, named->elapsed};
}

std::optional<Variant> parseAmount(const Variant& value, bool percentAllowed,
                                   bool negativeAllowed) {
  double minutes = 0;
  switch (value.type()) {
    case Variant::Type::Integer:
      minutes = value.asInteger();
      break;
    case Variant::Type::Long:
      minutes = value.asLong();
      break;
    case Variant::Type::Double:
      minutes = value.asDouble();
      break;
    case Variant::Type::String: {
      std::string t = trim(value.asString());
      // A percentage stays a text and returns before the minute limits below, which do not apply
      // to it.
      if (!t.empty() && t.back() == '%') {
        auto n = percentAllowed ? parseNumber(t.substr(0, t.size() - 1)) : std::nullopt;
        if (!n || (*n < 0 && !negativeAllowed)) return std::nullopt;
        return Variant(formatDouble(*n) + "%");
      }
      // A plainUnit of 1 makes a bare "30" mean 30 minutes. Only the minutes are used from here
      // on; the elapsed mark is not carried into the result.
      auto d = parseDuration(t, 1);
      if (!d) return std::nullopt;
      minutes = d->minutes;
      break;
    }
    default:
      return std::nullopt;
  }
  // The bound of 2e9 lies under the largest int32_t, 2147483647, so the cast below cannot
  // overflow. The sign is tested before rounding, so -0.4 is refused where negatives are not
  // allowed instead of becoming 0.
  if (!std::isfinite(minutes) || std::fabs(minutes) > 2e9) return std::nullopt;
  if (minutes < 0 && !negativeAllowed) return std::nullopt;
  return Variant(static_cast<int32_t>(roundHalfEven(minutes)));
}

std::optional<std::string> normaliseField(const FieldInfo& field, std::string_view text) {
  switch (field.kind) {
    case FieldKind::Text:
      if (textLength(text) > 255) return std::nullopt;
      return std::string(text);
    case FieldKind::Number: {
      auto n = parseNumber(text);
      if (!n) return std::nullopt;
      // Shown to 15 digits, the largest numbers round past the largest double: refused, as a
      // value shown so could not be written back.
      std::string shown = formatDouble(*n);
      if (!parseNumber(shown)) return std::nullopt;
      return shown;
    }
    case FieldKind::Flag:
      return normaliseFlag(text);
    case FieldKind::Date: {
      // Upper-casing lets "na" match. An empty text is taken as no date and stored as "NA".
      std::string t = upper(trim(text));
      if (t.empty() || t == "NA") return std::string("NA");
      auto d = parseAppDate(t, field.finishTime);
      if (!d) return std::nullopt;
      return formatAppDate(*d);
    }
    case FieldKind::Duration: {
      auto d = parseDuration(text, kMinutesPerDay);
      if (!d || d->minutes < 0) return std::nullopt;
      return units::durationText(d->minutes, units::formatOf(text));  // in the unit given
    }
    case FieldKind::Work: {
      auto d = parseDuration(text, 60);
      // Elapsed time is refused for work, whereas the duration case above accepts it.
      if (!d || d->minutes < 0 || d->elapsed) return std::nullopt;
      return formatHours(d->minutes);
    }
    case FieldKind::Cost: {
      auto c = parseCost(text);
      if (!c) return std::nullopt;
      return formatCost(*c);
    }
    case FieldKind::Percent: {
      auto p = parsePercent(text);
      // The range is checked before rounding, so 100.4 is refused rather than rounded down to 100.
      if (!p || *p < 0 || *p > 100) return std::nullopt;
      return formatDouble(roundHalfEven(*p)) + "%";
    }
    case FieldKind::Units: {
      auto p = parsePercent(text);
      // Units have no upper limit, unlike a percentage, and keep two decimals.
      if (!p || *p < 0) return std::nullopt;
      return rounded2(*p) + "%";
    }
    case FieldKind::Rate: {
      // "$50/hr" loses its suffix, is read as a cost and comes back as "$50.00/hr". A suffix with
      // nothing before it is left in place.
      std::string t = upper(trim(text));
      for (const char* suffix : {"/HR", "/H"}) {
        std::string_view s(suffix);
        if (t.size() > s.size() && t.ends_with(s)) {
          t.resize(t.size() - s.size());
          break;
        }
      }
      auto c = parseCost(t);
      if (!c || *c < 0) return std::nullopt;
      return formatCost(*c) + "/hr";
    }
    case FieldKind::Own:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string defaultFieldText(const FieldInfo& field) {
  switch (field.kind) {
    case FieldKind::Number:
      return "0";
    case FieldKind::Flag:
      return "No";
    case FieldKind::Date:
      return "NA";
    case FieldKind::Duration:
      return "0 days";
    case FieldKind::Work:
      return "0 hrs";
    case FieldKind::Cost:
      return "$0.00";
    case FieldKind::Percent:
      return "0%";
    case FieldKind::Units:
      return "100%";
    case FieldKind::Rate:
      return "$0.00/hr";
    default:
      return "";
  }
}

std::optional<Date> toAppDate(const Variant& value, bool finishTime) {
  switch (value.type()) {
    case Variant::Type::Date:
      return value.asDate();
    case Variant::Type::String:
      return parseAppDate(value.asString(), finishTime);
    case Variant::Type::Integer:
      return Date{static_cast<double>(value.asInteger())};
    case Variant::Type::Long:
      return Date{static_cast<double>(value.asLong())};
    case Variant::Type::Double:
      if (!std::isfinite(value.asDouble())) return std::nullopt;
      return Date{value.asDouble()};
    default:
      return std::nullopt;
  }
}

size_t textLength(std::string_view text) {
  size_t n = 0;
  // Counts the bytes that do not continue a UTF-8 sequence (continuation bytes have the form
  // 10xxxxxx), so a two-byte letter such as "é" counts once.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

namespace {

std::optional<int64_t> wholeNumberOf(double d) {
  // Below 9e15, which is under 2^53, a double holds every whole number exactly and the cast to
  // int64_t is in range. NaN and infinities are refused first.
  if (!std::isfinite(d) || std::fabs(d) > 9e15) return std::nullopt;
  return static_cast<int64_t>(roundHalfEven(d));
}

}  // namespace

std::optional<int64_t> toWholeNumber(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Integer:
      return value.asInteger();
    case Variant::Type::Long:
      return value.asLong();
    case Variant::Type::Double:
      return wholeNumberOf(value.asDouble());
    case Variant::Type::String:
      return wholeNumberOfText(value.asString());
    default:
      return std::nullopt;
  }
}

std::optional<int64_t> wholeNumberOfText(std::string_view text) {
  auto n = parseNumber(text);
  if (!n) return std::nullopt;
  return wholeNumberOf(*n);
}

// A String gives nothing here, even a numeric one, unlike in toWholeNumber. Fractions are kept as
// they are.
std::optional<double> assignmentUnits(const Variant& units) {
  switch (units.type()) {
    case Variant::Type::Integer:
      return units.asInteger();
    case Variant::Type::Long:
      return units.asLong();
    case Variant::Type::Double:
      if (std::isfinite(units.asDouble())) return units.asDouble();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace marlowick::sim
