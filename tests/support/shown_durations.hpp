#pragma once
// What the application shows for a project XML task's Duration and Work, worked out here from the
// element texts on their own, for tests that compare it with what the simulated application gives.
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace marlowick::testing {

// Minutes of "PT80H30M0S" as the fixtures write durations; -1 for another text.
inline double fixtureIsoMinutes(std::string_view text) {
  unsigned hours = 0, minutes = 0, seconds = 0;
  std::string t(text);
  if (std::sscanf(t.c_str(), "PT%uH%uM%uS", &hours, &minutes, &seconds) != 3) return -1;
  return hours * 60.0 + minutes + seconds / 60.0;
}

// "10 days", "0.5 days", "1 day", "2 edays"; "40 hrs", "1 hr": to two decimals.
inline std::string amountText(double amount, const char* one, const char* many) {
  double rounded = std::round(amount * 100) / 100;
  std::ostringstream text;
  text << rounded << (rounded == 1 ? one : many);
  return text.str();
}

// The Duration in the unit of the task's DurationFormat: 3 "mins", 4 "emins", 5 "hrs", 6 "ehrs",
// 7 "days", 8 "edays", 9 "wks", 10 "ewks", 11 "mons", 12 "emons"; an estimated one (35 to 44)
// in its own unit, and one naming no unit of time (21, 53) in days, the fixtures' default.
inline std::string shownDuration(std::string_view iso, int format) {
  struct Shown {
    double minutes;
    const char *one, *many;
  };
  static const std::map<int, Shown> kFormats = {
      {3, {1, " min", " mins"}},     {4, {1, " emin", " emins"}},
      {5, {60, " hr", " hrs"}},      {6, {60, " ehr", " ehrs"}},
      {7, {480, " day", " days"}},   {8, {1440, " eday", " edays"}},
      {9, {2400, " wk", " wks"}},    {10, {10080, " ewk", " ewks"}},
      {11, {9600, " mon", " mons"}}, {12, {43200, " emon", " emons"}},
  };
  if (format >= 35 && format <= 44) format -= 32;
  auto shown = kFormats.find(format);
  if (shown == kFormats.end()) shown = kFormats.find(7);
  return amountText(fixtureIsoMinutes(iso) / shown->second.minutes, shown->second.one,
                    shown->second.many);
}

inline std::string shownWork(std::string_view iso) {
  return amountText(fixtureIsoMinutes(iso) / 60, " hr", " hrs");
}

}  // namespace marlowick::testing
