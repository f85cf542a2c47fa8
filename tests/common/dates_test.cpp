/*
 * Checks the conversions between a date's serial number, its calendar parts, ISO text and Visual
 * Basic text. A serial counts days from 30 December 1899, with the time of day as its fraction.
 * Fixed serials pin both directions first, then a walk over the whole range covers the days
 * between them, and the text tests start from serials or compare with them. The tests share only
 * the small case types and the two helpers for comparing and printing parts.
 */
#include <gtest/gtest.h>

#include "common/dates.hpp"

namespace marlowick {
namespace {

bool sameParts(const DateParts& a, const DateParts& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// Used only in failure messages, so the fields are not padded to a fixed width.
std::string show(const DateParts& p) {
  return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day) +
         " " + std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" +
         std::to_string(p.second);
}

// Each row is checked in both directions: the parts must give the serial, and the serial the
// parts.
struct SerialCase {
  DateParts parts;
  double serial;
};

// 1 March 1900 is 61 because 1 January is 2, January adds 31 and February 28; a 29th of February
// would make it 62. The first and last days of the range, -657434 and 2958465, are pinned here as
// well.
TEST(DateParts, KnownSerials) {
  const SerialCase cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0.0},     {{1899, 12, 31, 0, 0, 0}, 1.0},
      {{1900, 1, 1, 0, 0, 0}, 2.0},       {{1900, 3, 1, 0, 0, 0}, 61.0},  // 1900 is no leap year
      {{2000, 2, 29, 0, 0, 0}, 36585.0},  {{2025, 1, 6, 0, 0, 0}, 45663.0},
      {{2025, 1, 6, 18, 0, 0}, 45663.75}, {{1899, 12, 30, 6, 0, 0}, 0.25},
      {{1899, 12, 29, 6, 0, 0}, -1.25},  // before the epoch the fraction still counts forward
      {{1899, 12, 29, 0, 0, 0}, -1.0},    {{1800, 1, 1, 0, 0, 0}, -36522.0},
      {{100, 1, 1, 0, 0, 0}, -657434.0},  {{9999, 12, 31, 0, 0, 0}, 2958465.0},
  };
  for (const SerialCase& c : cases) {
    EXPECT_DOUBLE_EQ(fromParts(c.parts).serial, c.serial) << show(c.parts);
    EXPECT_TRUE(sameParts(toParts(Date{c.serial}), c.parts))
        << c.serial << " gives " << show(toParts(Date{c.serial}));
  }
}

// Every day from year 100 to 9999 reads back as itself and follows the previous one.
TEST(DateParts, EveryDayRoundTripsAndFollowsThePreviousDay) {
  // One day before the range, so that the first pass already has a previous day to compare 1
  // January 100 with.
  DateParts previous = toParts(Date{-657435.0});
  // Whole numbers of this size are exact in a double, so adding 1.0 collects no error and the
  // serials can be compared with ==.
  for (double serial = -657434.0; serial <= 2958465.0; serial += 1.0) {
    DateParts p = toParts(Date{serial});
    // ASSERT ends the walk at the first wrong day; with EXPECT one mistake could print millions of
    // failures.
    ASSERT_EQ(fromParts(p).serial, serial) << show(p);
    bool nextDay = p.day == previous.day + 1 && p.month == previous.month;
    bool nextMonth =
        p.day == 1 && (p.month == previous.month + 1 ||
                       (p.month == 1 && previous.month == 12 && p.year == previous.year + 1));
    ASSERT_TRUE(nextDay || nextMonth) << show(previous) << " then " << show(p);
    previous = p;
  }
}

// In the FormatVbDate test the iso field holds Visual Basic text instead.
struct IsoCase {
  double serial;
  const char* iso;
};

// 0.4 of a second below 8:00:00 rounds back up to it, and 0.6 above gives 8:00:01. Rounding may
// carry into the next day: 45663.9999999 is less than a hundredth of a second before midnight and
// becomes 7 January. The same holds before the epoch, where -1.9999999 is the end of 29 December
// and becomes the 30th.
TEST(FormatIsoDate, RoundsToTheNearestSecond) {
  const IsoCase cases[] = {
      {45663 + 8.0 / 24, "2025-01-06T08:00:00"},
      {45663 + 8.0 / 24 - 0.4 / 86400, "2025-01-06T08:00:00"},
      {45663 + 8.0 / 24 + 0.6 / 86400, "2025-01-06T08:00:01"},
      {45663.9999999, "2025-01-07T00:00:00"},
      {-1.25, "1899-12-29T06:00:00"},
      {-0.5, "1899-12-30T12:00:00"},
      {-1.9999999, "1899-12-30T00:00:00"},
      {0.0, "1899-12-30T00:00:00"},
      // The ends of four-digit years, and a date past them.
      {-657434.0, "0100-01-01T00:00:00"},
      {2958465 + 86399.0 / 86400, "9999-12-31T23:59:59"},
      {2958466.0, "10000-01-01T00:00:00"},
  };
  for (const IsoCase& c : cases) EXPECT_EQ(formatIsoDate(Date{c.serial}), c.iso) << c.serial;
}

TEST(ParseIsoDate, AcceptsDateWithOrWithoutTime) {
  const IsoCase cases[] = {
      {45663 + 8.0 / 24, "2025-01-06T08:00:00"},
      {45663 + 8.0 / 24, "2025-01-06 08:00:00"},
      {45663 + (8 * 60 + 30) / 1440.0, "2025-01-06T08:30"},
      {45663.0, "2025-01-06"},
      {45351.0, "2024-02-29"},
      {-1.25, "1899-12-29T06:00:00"},
  };
  for (const IsoCase& c : cases) {
    std::optional<Date> d = parseIsoDate(c.iso);
    // Has to be an ASSERT, as the lines below dereference d.
    ASSERT_TRUE(d.has_value()) << c.iso;
    EXPECT_DOUBLE_EQ(d->serial, c.serial) << c.iso;
    // Holds because each case is a whole second, so rounding while formatting loses nothing.
    EXPECT_EQ(parseIsoDate(formatIsoDate(*d)), d) << c.iso;
  }
}

// The shape is strict: fixed field widths, nothing before or after, no zone and no fraction of a
// second. Fields are checked against the calendar, so 29 February fails in 2023 though it is
// accepted for 2024 above. Hour 24 and second 60 are refused, and so are years before 100.
TEST(ParseIsoDate, RejectsInvalidDatesAndOtherShapes) {
  for (const char* text : {"",
                           "2025-13-01",
                           "2025-00-10",
                           "2025-02-30",
                           "2023-02-29",
                           "2025-04-31",
                           "2025-01-00",
                           "2025-1-6",
                           "25-01-06",
                           "2025/01/06",
                           "2025-01-06T",
                           "2025-01-06T8:00",
                           "2025-01-06T24:00:00",
                           "2025-01-06T08:60",
                           "2025-01-06T08:00:60",
                           "2025-01-06T08:00:00Z",
                           "2025-01-06T08:00:00.5",
                           " 2025-01-06",
                           "2025-01-06x",
                           "0099-12-31"}) {
    EXPECT_FALSE(parseIsoDate(text).has_value()) << text;
  }
}

// A whole serial is written without a time, and a serial on day zero without a date; 0.0 is both
// and shows as midnight. Hour 0 and hour 12 are both written as 12, told apart by AM and PM: 0:30
// is 12:30:00 AM.
TEST(FormatVbDate, DateTimeOrEitherAlone) {
  const IsoCase cases[] = {
      {45663 + 8.0 / 24, "1/6/2025 8:00:00 AM"},
      {45663.0, "1/6/2025"},
      {8.0 / 24, "8:00:00 AM"},
      {0.0, "12:00:00 AM"},
      {45663.5, "1/6/2025 12:00:00 PM"},
      {45663 + (13 * 3600 + 5 * 60 + 9) / 86400.0, "1/6/2025 1:05:09 PM"},
      {45663 + (23 * 3600 + 59 * 60 + 59) / 86400.0, "1/6/2025 11:59:59 PM"},
      {45656 + 30.0 / 1440, "12/30/2024 12:30:00 AM"},
      {-1.25, "12/29/1899 6:00:00 AM"},
  };
  for (const IsoCase& c : cases) EXPECT_EQ(formatVbDate(Date{c.serial}), c.iso) << c.serial;
}

}  // namespace
}  // namespace marlowick
