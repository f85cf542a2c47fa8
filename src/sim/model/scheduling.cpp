/*
 * Brings a task's finish, Duration text and Milestone flag back into line after one of its
 * schedule fields was written. scheduleAfterWrite reads the row as it stands, so the new value
 * must already be stored when it is called. It works in minutes of the project's calendar, while
 * the row's field map holds the duration as text and the milestone flag by mere presence.
 */
#include "sim/model/scheduling.hpp"

#include "common/convert.hpp"
#include "msproject/automation.hpp"
#include "sim/formats/project_xml.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/field_values.hpp"

namespace marlowick::sim {
namespace {

// The lookup result is used unchecked, so the name must be in the task field table.
int32_t idOf(const char* name) { return fieldByName(name, pjTask)->id; }

struct Ids {
  int32_t start = idOf("Start"), finish = idOf("Finish"), duration = idOf("Duration"),
          milestone = idOf("Milestone");
};
const Ids& ids() {
  static const Ids kIds;
  return kIds;
}

// The duration the task was given; a milestone's is zero.
std::optional<double> durationOf(const TaskRow& row) {
  auto held = row.fields.find(ids().duration);
  if (held == row.fields.end()) {
    if (row.fields.count(ids().milestone)) return 0.0;
    return std::nullopt;
  }
  // A Duration text that cannot be parsed counts as none given, so a new start then leaves the
  // finish alone.
  auto d = parseDuration(held->second, kMinutesPerDay);
  if (!d) return std::nullopt;
  return d->minutes;
}

void setDuration(TaskRow& row, double minutes) {
  const FieldInfo& field = *fieldById(ids().duration);
  // In the unit the task shows its duration in, days for one that had none.
  auto held = row.fields.find(ids().duration);
  const int format = held == row.fields.end() ? 7 : units::formatOf(held->second);
  auto text = normaliseField(field, units::durationText(minutes, format));
  if (!text) return;
  if (*text == defaultFieldText(field)) {
    row.fields.erase(ids().duration);  // rows hold no default value
  } else {
    row.fields[ids().duration] = *text;
  }
}

void setMilestone(TaskRow& row, bool milestone) {
  if (milestone) {
    row.fields[ids().milestone] = "Yes";
  } else {
    row.fields.erase(ids().milestone);
  }
}

}  // namespace

const Calendar& calendarOf(ProjectData& project) {
  // Found once and kept in the project, so the reference given back is good only while
  // project.calendar is not replaced.
  if (!project.calendar) {
    project.calendar = project.source ? projectCalendar(*project.source) : Calendar::standard();
  }
  return *project.calendar;
}

void scheduleAfterWrite(TaskRow& row, int32_t fieldId) {
  if (row.summary || row.blank) return;
  const Ids& id = ids();
  const Calendar& calendar = calendarOf(*row.project);
  if (fieldId == id.duration) {
    // With no readable Duration left and no Milestone flag, the duration counts as zero, and the
    // task becomes a milestone.
    double minutes = durationOf(row).value_or(0);
    row.finish = addWorkingTime(calendar, row.start, minutes);
    setMilestone(row, minutes == 0);
  } else if (fieldId == id.milestone) {
    // Only setting the flag forces a zero duration; clearing it leaves the duration and finish as
    // they are.
    if (row.fields.count(id.milestone)) {
      setDuration(row, 0);
      row.finish = row.start;
    }
  } else if (fieldId == id.start) {
    if (auto minutes = durationOf(row)) row.finish = addWorkingTime(calendar, row.start, *minutes);
  } else if (fieldId == id.finish) {
    if (!durationOf(row)) return;
    double minutes = workingTimeBetween(calendar, row.start, row.finish);
    setDuration(row, minutes);
    setMilestone(row, minutes == 0);
  }
}

}  // namespace marlowick::sim
