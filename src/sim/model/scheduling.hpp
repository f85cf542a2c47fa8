#pragma once
// What the application does when a host writes the Start, Finish, Duration or Milestone of an
// automatically scheduled task: a new start keeps the duration and moves the finish, a new finish
// gives the duration between them, a new duration moves the finish, all in the project's working
// time (its calendar); a task of zero duration is a milestone, and a milestone has zero duration.
// A task whose duration the application was never given (no Duration field) keeps the start and
// finish it is given, as before. Summary tasks are not scheduled: their dates are their own.
#include <cstdint>

#include "sim/model/state.hpp"

namespace marlowick::sim {

// The project's calendar: its document's, or the standard one.
const Calendar& calendarOf(ProjectData& project);

// After the field (by id) of the row was written through the automation objects.
void scheduleAfterWrite(TaskRow& row, int32_t fieldId);

}  // namespace marlowick::sim
