/*
 * Converts durations between minutes, the application's shown texts and format numbers, and ISO
 * text. The table kUnits drives the first two: unitNamed searches its names, formatOf cuts the
 * amount off a shown text and asks unitNamed, and durationText computes a row from the format
 * number. The ISO side stands apart, with isoMinutes parsing component by component through
 * isoPart and isoText writing hours, minutes and seconds.
 */
#include "sim/formats/units.hpp"

#include <cmath>

#include "common/convert.hpp"
#include "common/text.hpp"

namespace marlowick::sim::units {
namespace {

struct Named {
  std::string_view names[5];
  Unit working, elapsed;
};

// Row k holds formats 3 + 2k (working) and 4 + 2k (elapsed); durationText relies on that, so the
// order must stay. Names are upper case because unitNamed compares them with an upper-cased key.
// Elapsed lengths count 24-hour days: a month is 30 * 1440 = 43200.
constexpr Named kUnits[] = {
    {{"M", "MIN", "MINS", "MINUTE", "MINUTES"}, {1, false, 3}, {1, true, 4}},
    {{"H", "HR", "HRS", "HOUR", "HOURS"}, {60, false, 5}, {60, true, 6}},
    {{"D", "DY", "DYS", "DAY", "DAYS"}, {kMinutesPerDay, false, 7}, {1440, true, 8}},
    {{"W", "WK", "WKS", "WEEK", "WEEKS"}, {kMinutesPerWeek, false, 9}, {10080, true, 10}},
    {{"MO", "MON", "MONS", "MONTH", "MONTHS"}, {kMinutesPerMonth, false, 11}, {43200, true, 12}},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One "nX" component: the number (digits with an optional fraction) and its designator.
bool isoPart(std::string_view text, size_t& i, double& value, char& designator) {
  size_t start = i;
  double number = 0;
  while (i < text.size() && isDigit(text[i])) number = number * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && isDigit(text[i]); ++i, scale /= 10)
      number += (text[i] - '0') * scale;
  }
  // Refuses a number without digits ("D", ".D") and one with no designator after it; "5.D" and
  // ".5D" pass.
  if (i == start || (i == start + 1 && text[start] == '.') || i >= text.size()) return false;
  value = number;
  designator = text[i++];
  return true;
}

// The name each unit is shown by, in the order of kUnits.
constexpr std::string_view kShown[] = {"min", "hr", "day", "wk", "mon"};

}  // namespace

int shownFormat(long long format) {
  if (format >= 35 && format <= 44) format -= 32;
  return format >= 3 && format <= 12 ? static_cast<int>(format) : 7;
}

std::string durationText(double minutes, long long format) {
  const int shown = shownFormat(format);
  const Named& unit = kUnits[(shown - 3) / 2];
  const bool elapsed = shown % 2 == 0;
  const Unit& u = elapsed ? unit.elapsed : unit.working;
  // Rounding precedes the test for 1 below, so 481 minutes in format 7 become 1.002, then 1, and
  // read "1 day".
  double amount = std::round(minutes / u.minutes * 100) / 100;
  if (!std::isfinite(amount)) amount = 0;
  std::string name = std::string(elapsed ? "e" : "") + std::string(kShown[(shown - 3) / 2]);
  return formatDouble(amount) + " " + name + (amount == 1 ? "" : "s");
}

std::optional<Unit> unitNamed(std::string_view name) {
  std::string key = upper(name);
  bool elapsed = key.size() > 1 && key[0] == 'E';
  // No name in kUnits starts with E, so "ED" fails whole in the first pass and matches as "D" in
  // the second.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && !elapsed) break;  // before the "E" is cut from a name too short for one
    std::string_view look = pass == 0 ? std::string_view(key) : std::string_view(key).substr(1);
    for (const Named& unit : kUnits) {
      for (std::string_view n : unit.names) {
        if (n == look) return pass == 0 ? unit.working : unit.elapsed;
      }
    }
  }
  return std::nullopt;
}

int formatOf(std::string_view shown) {
  std::string text = trim(shown);
  // Walks back to the last digit, space or point: "40hrs" leaves "hrs", and "5" leaves an empty
  // name, which gives 7.
  size_t at = text.size();
  while (at > 0 && !isDigit(text[at - 1]) && text[at - 1] != ' ' && text[at - 1] != '.') --at;
  std::string name = text.substr(at);
  if (!name.empty() && name.back() == '?') name.pop_back();  // an estimate
  auto unit = unitNamed(name);
  return unit ? unit->format : 7;
}

std::optional<double> isoMinutes(std::string_view text) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  if (i >= text.size() || text[i] != 'P') return std::nullopt;
  ++i;
  // Designators in the order they may appear, with their lengths in minutes.
  static constexpr std::pair<char, double> kDate[] = {{'Y', 12 * kMinutesPerMonth},
                                                      {'M', kMinutesPerMonth},
                                                      {'W', kMinutesPerWeek},
                                                      {'D', kMinutesPerDay}};
  static constexpr std::pair<char, double> kTime[] = {{'H', 60}, {'M', 1}, {'S', 1.0 / 60}};
  double minutes = 0;
  bool any = false, time = false, timePart = false;
  // Moves only forward within a list, so a repeated or misplaced designator is refused. T restarts
  // it in kTime, where M means minutes: "P1DT2H" is 480 + 120 = 600.
  size_t next = 0;
  while (i < text.size()) {
    if (text[i] == 'T') {
      if (time) return std::nullopt;
      time = true;
      next = 0;
      ++i;
      continue;
    }
    double value = 0;
    char designator = 0;
    if (!isoPart(text, i, value, designator)) return std::nullopt;
    const auto* list = time ? kTime : kDate;
    size_t count = time ? 3 : 4;
    while (next < count && list[next].first != designator) ++next;
    if (next == count) return std::nullopt;
    minutes += value * list[next++].second;
    any = true;
    timePart = timePart || time;
  }
  // Refuses "P" alone, a T with no component after it ("P1DT") and a sum that overflowed.
  if (!any || (time && !timePart) || !std::isfinite(minutes)) return std::nullopt;
  return negative ? -minutes : minutes;
}

std::string isoText(double minutes) {
  constexpr double kLimit = 1e12;  // minutes; far beyond any schedule
  // Must come before the clamp, since fmin passes over a NaN and would yield the limit.
  if (!std::isfinite(minutes)) minutes = 0;
  minutes = std::fmax(-kLimit, std::fmin(kLimit, minutes));
  // Rounded before the sign is taken, so -0.001 gives "PT0H0M0S" without a minus; 90.5 gives 5430
  // seconds, "PT1H30M30S".
  long long seconds = std::llround(minutes * 60);
  std::string sign = seconds < 0 ? "-" : "";
  seconds = seconds < 0 ? -seconds : seconds;
  return sign + "PT" + std::to_string(seconds / 3600) + "H" + std::to_string(seconds / 60 % 60) +
         "M" + std::to_string(seconds % 60) + "S";
}

}  // namespace marlowick::sim::units
