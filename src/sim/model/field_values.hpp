#pragma once
// How the simulated application reads and shows field values: dates ("1/6/2025 8:00 AM"),
// durations ("5 days", "8 hrs", lags and amounts such as "3D" or "2ed"), numbers, costs, flags
// and percentages. Each parser gives nothing for a text the field cannot take. Units, AM/PM and
// Yes/No are matched in any letter case, upper-casing both sides as every case-insensitive
// comparison does; blanks around a value are spaces (trim), as everywhere in the application.
#include <optional>
#include <string>
#include <string_view>

#include "common/variant.hpp"
#include "sim/formats/units.hpp"
#include "sim/model/field_table.hpp"

namespace marlowick::sim {

inline constexpr double kMinutesPerDay = units::kMinutesPerDay;    // an 8-hour working day
inline constexpr double kMinutesPerWeek = units::kMinutesPerWeek;  // a 40-hour working week

// "1/6/2025 8:00 AM"
std::string formatAppDate(Date d);
// ISO ("2025-01-06T08:00:00", "2025-01-06") or "M/D/YYYY" with an optional "h:mm[:ss] AM/PM"
// or 24-hour "H:mm[:ss]" (a two-digit year, a weekday before the date are accepted). A date
// without a time of day is taken at 8:00 AM, or 5:00 PM for a finish.
std::optional<Date> parseAppDate(std::string_view text, bool finishTime);

struct Duration {
  double minutes = 0;
  bool elapsed = false;
};
// A number and a unit ("3d", "2 hrs", "1w", "30m", "1mo", "2ed" elapsed); a plain number is
// taken in plainUnit minutes.
std::optional<Duration> parseDuration(std::string_view text, double plainUnit);
// A lag or an amount as the application reports it after a write: minutes (a Long) from a
// number or a text with a unit (a plain number is minutes), or for a lag a percentage text
// ("50%"). Nothing when the value cannot be one.
std::optional<Variant> parseAmount(const Variant& value, bool percentAllowed, bool negativeAllowed);

// An assignment's units as a number: a finite Integer, Long or Double; nothing for any other value.
std::optional<double> assignmentUnits(const Variant& units);

// The text a stored field shows; nothing when the text is not a value of that kind.
std::optional<std::string> normaliseField(const FieldInfo& field, std::string_view text);
std::string defaultFieldText(const FieldInfo& field);
// A cost as a CostN field takes it ("$1,234.50", "-12.5"); nothing past a trillion either way.
std::optional<double> parseCost(std::string_view text);

// A date as a property takes it: a Date, a date text, or a number of days (an automation date).
std::optional<Date> toAppDate(const Variant& value, bool finishTime);
// The length of a text in characters (UTF-8 code points).
size_t textLength(std::string_view text);
// A whole number from a number or a numeric text (rounded half to even).
std::optional<int64_t> toWholeNumber(const Variant& value);
// The same for a text, as toWholeNumber takes a String.
std::optional<int64_t> wholeNumberOfText(std::string_view text);

}  // namespace marlowick::sim
