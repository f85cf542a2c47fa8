#pragma once
// Durations, work and lags in one place: the application's units (minute, hour, 8-hour day,
// 40-hour week, 20-day month, and their elapsed forms), the names the application reads them by
// ("d", "days", "2ed", "1.5eh"), the number project XML gives each (DurationFormat, LagFormat),
// and the ISO form the format writes ("PT80H0M0S"). Every reader and writer of a duration uses
// these, so a text means one length everywhere: "P1D" is one working day, as "1d" is.
#include <optional>
#include <string>
#include <string_view>

namespace marlowick::sim::units {

inline constexpr double kMinutesPerDay = 480;     // an 8-hour working day
inline constexpr double kMinutesPerWeek = 2400;   // a 40-hour working week
inline constexpr double kMinutesPerMonth = 9600;  // 20 working days

struct Unit {
  double minutes;
  bool elapsed;
  int format;  // DurationFormat and LagFormat in project XML: 3 m, 4 em, 5 h, ... 12 emo
};

// The unit of a name in any letter case ("d", "DAYS", "ed", "emo", "Wks"); nothing for another.
std::optional<Unit> unitNamed(std::string_view name);

// The DurationFormat of a duration as the application shows it ("2 days" 7, "3 edays" 8,
// "40 hrs" 5); 7 (days) for a text without a unit.
int formatOf(std::string_view shown);

// The unit a DurationFormat shows: an estimated format (35 to 44, "5 days?") as its own unit,
// and one that names no unit of time (null 21 and 53, percent 19, 20, 51, 52) as days (7).
int shownFormat(long long format);
// Minutes as the application shows them in a DurationFormat's unit, to two decimals: "5 days",
// "1 day", "0.5 days", "40 hrs", "1 hr", "3 mins", "1 wk", "11 mons", "2 edays", "1 ehr".
std::string durationText(double minutes, long long format);

// An ISO duration (PnYnMnWnDTnHnMnS, a leading minus allowed, hours may pass 24) in minutes of
// working time: years of 12 months, months of 20 days, weeks of 5 days, days of 8 hours. XML
// white space around it is not taken. Nothing when the text is not one.
std::optional<double> isoMinutes(std::string_view text);
// Minutes as the ISO form project XML writes, to the second ("PT8H0M0S" for 480).
std::string isoText(double minutes);

}  // namespace marlowick::sim::units
