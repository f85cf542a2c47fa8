#pragma once
// Automation dates: serials and the calendar, and the date texts the component reads and writes.
#include <optional>
#include <string>
#include <string_view>

#include "common/variant.hpp"

namespace marlowick {

struct DateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};
DateParts toParts(Date d);
Date fromParts(const DateParts& p);
// "2025-01-06T08:00:00"
std::string formatIsoDate(Date d);
std::optional<Date> parseIsoDate(std::string_view text);
// How CStr writes a date: "1/6/2025 8:00:00 AM", "1/6/2025" at midnight.
std::string formatVbDate(Date d);
// The days of a month (1..12) of the Gregorian calendar: 28 to 31.
int daysInMonth(int year, int month);

}  // namespace marlowick
