/*
 * Counts working time by walking day by day through the periods that timesOn returns, either
 * forward from a start or between two dates. A date is split into a whole day and a minute of that
 * day, and both walks give up after kMostDays.
 */
#include "sim/model/calendar.hpp"

#include <algorithm>
#include <cmath>

namespace marlowick::sim {
namespace {

// Far enough for any schedule, near enough that a hostile date ends the walk quickly.
constexpr long long kMostDays = 4000000;

long long dayOf(Date d) { return static_cast<long long>(std::floor(d.serial)); }
// To the second: a date's serial is a fraction of a day, which holds no minute exactly.
double minuteOf(Date d) { return std::round((d.serial - std::floor(d.serial)) * 86400) / 60; }
constexpr double kSlack = 1e-6;  // minutes
Date at(long long day, double minute) { return Date{static_cast<double>(day) + minute / 1440}; }

}  // namespace

const Calendar::Times& Calendar::timesOn(long long day) const {
  // The first exception covering the day wins, even one with no times, so their order matters
  // where ranges overlap.
  for (const Exception& e : exceptions) {
    if (day >= e.firstDay && day <= e.lastDay) return e.times;
  }
  // Day 0 (1899-12-30) was a Saturday.
  long long weekday = ((day + 6) % 7 + 7) % 7;
  // Day 2 gives 1, Monday. The second remainder keeps days before day 0 in range: -8 gives 5,
  // Friday.
  return week[static_cast<size_t>(weekday)];
}

bool Calendar::works() const {
  return std::any_of(week.begin(), week.end(), [](const Times& t) { return !t.empty(); });
}

Date addWorkingTime(const Calendar& calendar, Date start, double minutes) {
  // Written as a negation so that NaN also returns the start.
  if (!(minutes > 0) || !calendar.works()) return start;
  long long day = dayOf(start);
  double from = minuteOf(start);
  for (long long walked = 0; walked < kMostDays; ++walked, ++day, from = 0) {
    for (const auto& [begin, end] : calendar.timesOn(day)) {
      double used = std::max<double>(begin, from);
      if (used >= end) continue;
      // From 8:00 on a standard day, 480 minutes use up 240 by noon, and the other 240 end exactly
      // at 17:00. The slack stops a rounding remainder from pushing such an end into the next
      // period.
      if (minutes <= end - used + kSlack) return at(day, std::min<double>(used + minutes, end));
      minutes -= end - used;
    }
  }
  return at(day, from);
}

double workingTimeBetween(const Calendar& calendar, Date start, Date finish) {
  if (!(finish.serial > start.serial)) return 0;
  double total = 0;
  long long last = dayOf(finish);
  long long day = dayOf(start);
  for (long long walked = 0; day <= last && walked < kMostDays; ++walked, ++day) {
    double from = day == dayOf(start) ? minuteOf(start) : 0;
    double to = day == last ? minuteOf(finish) : 1440;
    for (const auto& [begin, end] : calendar.timesOn(day)) {
      // A period outside the window gives a negative length, which counts as 0. Monday 16:00 to
      // Tuesday 9:00 gives 60 + 60 = 120 in the standard calendar.
      total += std::max(0.0, std::min<double>(end, to) - std::max<double>(begin, from));
    }
  }
  return total;
}

}  // namespace marlowick::sim
