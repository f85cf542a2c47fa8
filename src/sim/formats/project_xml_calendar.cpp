// The project's calendar from a project XML document: the calendar the project names
// (CalendarUID), on top of its base calendars, its week days' working times and its exceptions
// (as WeekDay entries of DayType 0, or the Exceptions of newer versions). What a document leaves
// out comes from the standard calendar.
#include <cmath>

#include "common/dates.hpp"
#include "sim/formats/project_xml.hpp"
#include "sim/formats/project_xml_forms.hpp"
#include "sim/formats/xml_document.hpp"
#include "sim/formats/xml_schema_values.hpp"

namespace marlowick::sim {
namespace {

using pugi::xml_node;
using xml::childNamed;

// The limit is also what ends a loop of calendars that name each other: the test in apply()
// catches only a calendar that is its own base. The named calendar runs at depth 0 and its bases
// at depths 1 to 8.
constexpr int kMostBases = 8;  // base calendars followed
// Counted over the whole chain, bases first; entries past the limit are dropped without an error.
constexpr size_t kMostExceptions = 10000;

// "08:00:00" in minutes from midnight; "00:00:00" as an end is midnight at the day's end.
std::optional<int> minutesOf(std::string_view text, bool end) {
  text = xml::trimSpace(text);
  // The length test keeps text[2] and both substr calls in range. Seconds are not read: "08:00:30"
  // gives 480.
  if (text.size() < 5 || text[2] != ':') return std::nullopt;
  auto hours = xmlforms::parseInteger(text.substr(0, 2));
  auto minutes = xmlforms::parseInteger(text.substr(3, 2));
  // Hour 24 is let through so that "24:00:00" gives 1440; the final min brings "24:30" down to the
  // same.
  if (!hours || !minutes || *hours < 0 || *hours > 24 || *minutes < 0 || *minutes > 59) {
    return std::nullopt;
  }
  int total = static_cast<int>(*hours * 60 + *minutes);
  if (end && total == 0) total = 1440;
  return std::min(total, 1440);
}

// An empty list means a day without work, which is also the result when DayWorking is missing.
Calendar::Times timesOf(xml_node day) {
  Calendar::Times times;
  if (xml::trimSpace(childNamed(day, "DayWorking").child_value()) != "1") return times;
  for (xml_node time = childNamed(childNamed(day, "WorkingTimes"), "WorkingTime"); time;
       time = time.next_sibling()) {
    auto from = minutesOf(childNamed(time, "FromTime").child_value(), false);
    auto to = minutesOf(childNamed(time, "ToTime").child_value(), true);
    // From 00:00 to 00:00 becomes 0 to 1440, a full day. A shift past midnight, such as 22:00 to
    // 06:00, fails the comparison and is left out.
    if (from && to && *from < *to) times.emplace_back(*from, *to);
  }
  return times;
}

void addException(Calendar& calendar, xml_node entry) {
  if (calendar.exceptions.size() >= kMostExceptions) return;
  xml_node period = childNamed(entry, "TimePeriod");
  auto from = xmlforms::normalDate(childNamed(period, "FromDate").child_value());
  auto to = xmlforms::normalDate(childNamed(period, "ToDate").child_value());
  if (!from || !to) return;
  std::optional<Date> first = parseIsoDate(*from), last = parseIsoDate(*to);
  if (!first || !last) return;
  // Floor drops the time of day, so both ends are whole days and the last is included: 00:00 to
  // 23:59 on one date is a single day.
  double firstDay = std::floor(first->serial), lastDay = std::floor(last->serial);
  if (lastDay < firstDay) return;
  calendar.exceptions.push_back(
      {static_cast<long long>(firstDay), static_cast<long long>(lastDay), timesOf(entry)});
}

xml_node calendarNamed(xml_node calendars, std::string_view uid) {
  for (xml_node c = childNamed(calendars, "Calendar"); c; c = c.next_sibling()) {
    if (xml::trimSpace(childNamed(c, "UID").child_value()) == uid) return c;
  }
  return {};
}

// The base is applied first so that the entry's own week days overwrite what it inherits;
// exceptions are instead appended after those of the base.
void apply(Calendar& calendar, xml_node calendars, xml_node entry, int depth) {
  std::string base(xml::trimSpace(childNamed(entry, "BaseCalendarUID").child_value()));
  if (depth < kMostBases && !base.empty() && base != "-1") {
    if (xml_node under = calendarNamed(calendars, base); under && under != entry) {
      apply(calendar, calendars, under, depth + 1);
    }
  }
  for (xml_node day = childNamed(childNamed(entry, "WeekDays"), "WeekDay"); day;
       day = day.next_sibling()) {
    auto type = xmlforms::parseInteger(childNamed(day, "DayType").child_value());
    if (type == 0) {
      addException(calendar, day);
    } else if (type && *type >= 1 && *type <= 7) {
      // DayType 1 lands at index 0. The inherited hours are replaced, not merged, so a nonworking
      // day clears them.
      calendar.week[static_cast<size_t>(*type - 1)] = timesOf(day);
    }
  }
  for (xml_node e = childNamed(childNamed(entry, "Exceptions"), "Exception"); e;
       e = e.next_sibling()) {
    addException(calendar, e);
  }
}

}  // namespace

// Without a CalendarUID the calendar with UID 1 is tried; if no calendar matches, the standard one
// is returned unchanged.
Calendar projectCalendar(const xml::Document& document) {
  Calendar calendar = Calendar::standard();
  xml_node root = document.tree.document_element();
  xml_node calendars = childNamed(root, "Calendars");
  std::string uid(xml::trimSpace(childNamed(root, "CalendarUID").child_value()));
  if (xml_node entry = calendarNamed(calendars, uid.empty() ? "1" : uid)) {
    apply(calendar, calendars, entry, 0);
  }
  return calendar;
}

}  // namespace marlowick::sim
