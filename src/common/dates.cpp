// Automation dates: serials to calendar parts and back, and the date texts the component reads
// and writes. The calendar is the proleptic Gregorian one; serial 0 is 1899-12-30 at midnight.
// A negative serial counts days before that, its fraction still being the time of day
// (-1.25 is 1899-12-29 06:00).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/dates.hpp"

namespace marlowick {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 1970-01-01 to 1899-12-30.
constexpr int64_t kSerialEpoch = -25569;

// Days since 1970-01-01 of a calendar date (month and day may run over; they carry).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (m + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, DateParts& p) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2));
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool validParts(const DateParts& p) {
  return p.year >= 100 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= daysInMonth(p.year, p.month) && p.hour >= 0 && p.hour <= 23 && p.minute >= 0 &&
         p.minute <= 59 && p.second >= 0 && p.second <= 59;
}

// Reads exactly `width` digits at `pos`.
bool readField(std::string_view s, size_t& pos, size_t width, int& out) {
  if (pos + width > s.size()) return false;
  int value = 0;
  for (size_t i = 0; i < width; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += width;
  out = value;
  return true;
}

bool expect(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// "HH:MM" or "HH:MM:SS" from `pos` to the end.
bool readTime(std::string_view s, size_t pos, DateParts& p) {
  if (!readField(s, pos, 2, p.hour) || !expect(s, pos, ':') || !readField(s, pos, 2, p.minute)) {
    return false;
  }
  if (pos == s.size()) return true;
  return expect(s, pos, ':') && readField(s, pos, 2, p.second) && pos == s.size();
}

}  // namespace

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

DateParts toParts(Date d) {
  // Far outside the years 100..9999; the clamp only keeps the arithmetic defined.
  constexpr double kLimit = 1e9;
  double serial = std::isfinite(d.serial) ? std::clamp(d.serial, -kLimit, kLimit) : 0.0;
  double days = std::trunc(serial);
  int64_t seconds = std::llround(std::fabs(serial - days) * kSecondsPerDay);
  int64_t day = static_cast<int64_t>(days);
  if (seconds >= kSecondsPerDay) {  // rounds up to the next midnight
    seconds -= kSecondsPerDay;
    ++day;
  }
  DateParts p;
  civilFromDays(day + kSerialEpoch, p);
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

Date fromParts(const DateParts& p) {
  double days = static_cast<double>(daysFromCivil(p.year, p.month, p.day) - kSerialEpoch);
  double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / kSecondsPerDay;
  return Date{days < 0 ? days - time : days + time};
}

std::string formatIsoDate(Date d) {
  DateParts p = toParts(d);
  // The usual dates without a format call: saving writes two for every task.
  auto inRange = [](int value, int most) { return value >= 0 && value <= most; };
  if (inRange(p.year, 9999) && inRange(p.month, 99) && inRange(p.day, 99) && inRange(p.hour, 99) &&
      inRange(p.minute, 99) && inRange(p.second, 99)) {
    std::string text = "0000-00-00T00:00:00";
    auto put = [&](size_t at, int value, int digits) {
      for (int i = digits - 1; i >= 0; --i, value /= 10) {
        text[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
      }
    };
    put(0, p.year, 4);
    put(5, p.month, 2);
    put(8, p.day, 2);
    put(11, p.hour, 2);
    put(14, p.minute, 2);
    put(17, p.second, 2);
    return text;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return buf;
}

std::optional<Date> parseIsoDate(std::string_view text) {
  DateParts p;
  p.hour = p.minute = p.second = 0;
  size_t pos = 0;
  if (!readField(text, pos, 4, p.year) || !expect(text, pos, '-') ||
      !readField(text, pos, 2, p.month) || !expect(text, pos, '-') ||
      !readField(text, pos, 2, p.day)) {
    return std::nullopt;
  }
  if (pos < text.size()) {
    if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
    if (!readTime(text, pos + 1, p)) return std::nullopt;
  }
  if (!validParts(p)) return std::nullopt;
  return fromParts(p);
}

std::string formatVbDate(Date d) {
  DateParts p = toParts(d);
  bool hasDay = !(p.year == 1899 && p.month == 12 && p.day == 30);
  bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
  char buf[64];
  std::string result;
  if (hasDay) {
    std::snprintf(buf, sizeof buf, "%d/%d/%d", p.month, p.day, p.year);
    result = buf;
  }
  if (hasTime || !hasDay) {
    int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", hour12, p.minute, p.second,
                  p.hour < 12 ? "AM" : "PM");
    if (!result.empty()) result += ' ';
    result += buf;
  }
  return result;
}

}  // namespace marlowick
