#pragma once
// A project's working time: for each day of the week the working times (minutes from midnight),
// and exceptions for ranges of days; the standard calendar (Monday to Friday, 8:00 to 12:00 and
// 13:00 to 17:00) when a project brings none. Scheduling an automatically scheduled task counts
// its duration in this working time.
#include <array>
#include <utility>
#include <vector>

#include "common/dates.hpp"

namespace marlowick::sim {

struct Calendar {
  using Times = std::vector<std::pair<int, int>>;  // [from, to) in minutes from midnight
  struct Exception {
    long long firstDay, lastDay;  // day serials, both included
    Times times;                  // none: not working
  };
  std::array<Times, 7> week;  // Sunday first
  std::vector<Exception> exceptions;

  static Calendar standard() {
    Calendar c;
    for (size_t day = 1; day <= 5; ++day) c.week[day] = {{480, 720}, {780, 1020}};
    return c;
  }
  const Times& timesOn(long long day) const;
  // Whether any day of the calendar works at all (else nothing can be scheduled in it).
  bool works() const;
};

// The date `minutes` of working time after `start` (a working time's end when it is used up
// there: 17:00, not 8:00 of the next day).
Date addWorkingTime(const Calendar& calendar, Date start, double minutes);
// The working time from `start` to `finish` in minutes; 0 when finish is not after start.
double workingTimeBetween(const Calendar& calendar, Date start, Date finish);

}  // namespace marlowick::sim
