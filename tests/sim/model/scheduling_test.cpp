// Writing Start, Finish, Duration or Milestone of a task schedules it as the application
// schedules an automatically scheduled task, in the project's working time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/model/field_values.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kStart = 188743715, kFinish = 188743716, kDuration = 188743709,
                  kMilestone = 188743704;

std::string shown(const Variant& date) { return formatAppDate(date.asDate()); }

struct Step {
  int32_t field;
  const char* text;
};

// Steps are written in order and only the state after the last one is compared. For
// TheWeekendIsNoWorkingTime the start moves to Friday 1/10, and 3 days are Friday, Monday 1/13 and
// Tuesday 1/14, which gives a finish at 5:00 PM on 1/14. Order counts: in
// ANewStartKeepsTheDuration the 2 days are written first, so moving the start to 1/8 carries the
// finish to 1/9.
struct ScheduleCase {
  const char* name;
  std::vector<Step> steps;
  const char *start, *finish, *duration, *milestone;
};

// The task starts on Monday 2025-01-06 at 8:00; the standard calendar works Monday to Friday,
// 8:00 to 12:00 and 13:00 to 17:00.
const ScheduleCase kCases[] = {
    {"DurationMovesTheFinish",
     {{kDuration, "2 days"}},
     "1/6/2025 8:00 AM",
     "1/7/2025 5:00 PM",
     "2 days",
     "No"},
    {"HalfADayEndsAtNoon",
     {{kDuration, "0.5 days"}},
     "1/6/2025 8:00 AM",
     "1/6/2025 12:00 PM",
     "0.5 days",
     "No"},
    {"TheWeekendIsNoWorkingTime",
     {{kStart, "1/10/2025 8:00 AM"}, {kDuration, "3 days"}},
     "1/10/2025 8:00 AM",
     "1/14/2025 5:00 PM",
     "3 days",
     "No"},
    {"ANewStartKeepsTheDuration",
     {{kDuration, "2 days"}, {kStart, "1/8/2025 8:00 AM"}},
     "1/8/2025 8:00 AM",
     "1/9/2025 5:00 PM",
     "2 days",
     "No"},
    {"ANewFinishGivesTheDuration",
     {{kDuration, "1 day"}, {kFinish, "1/10/2025 5:00 PM"}},
     "1/6/2025 8:00 AM",
     "1/10/2025 5:00 PM",
     "5 days",
     "No"},
    {"ZeroDurationIsAMilestone",
     {{kDuration, "2 days"}, {kDuration, "0 days"}},
     "1/6/2025 8:00 AM",
     "1/6/2025 8:00 AM",
     "0 days",
     "Yes"},
    {"AMilestoneHasZeroDuration",
     {{kDuration, "2 days"}, {kMilestone, "Yes"}},
     "1/6/2025 8:00 AM",
     "1/6/2025 8:00 AM",
     "0 days",
     "Yes"},
    {"ADurationEndsTheMilestone",
     {{kMilestone, "Yes"}, {kDuration, "1 day"}},
     "1/6/2025 8:00 AM",
     "1/6/2025 5:00 PM",
     "1 day",
     "No"},
    // A task the application was never given a duration keeps the dates it is given.
    {"WithoutADurationDatesAreKept",
     {{kStart, "1/8/2025 8:00 AM"}, {kFinish, "1/9/2025 5:00 PM"}},
     "1/8/2025 8:00 AM",
     "1/9/2025 5:00 PM",
     "0 days",
     "No"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScheduleCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class ScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTest, WritesKeepStartFinishAndDurationConsistent) {
  const ScheduleCase& c = GetParam();
  // The task is loaded with dates but no duration, the state WithoutADurationDatesAreKept depends
  // on: its start and finish stay as written and the duration reads 0 days, yet it is no
  // milestone.
  auto world = worldOf(R"({"projects": [{"name": "P", "tasks": [
    {"name": "A", "start": "2025-01-06T08:00:00", "finish": "2025-01-06T17:00:00"}]}]})");
  Ref<Task> task = world->application()->ActiveProject()->GetTasks()->Items()[0];
  for (const Step& step : c.steps) task->SetField(step.field, step.text);
  EXPECT_EQ(shown(task->Start()), c.start);
  EXPECT_EQ(shown(task->Finish()), c.finish);
  EXPECT_EQ(task->GetField(kDuration), c.duration);
  EXPECT_EQ(task->GetField(kMilestone), c.milestone);
}

// The generator makes the case name part of the test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScheduleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The calendar of the document: Friday not worked, and Monday 2025-01-13 an exception.
TEST(ScheduleCalendar, IsTheDocumentsOwn) {
  // The process ID keeps test processes running at the same time from writing the same file.
  fs::path path = fs::temp_directory_path() / ("calendar_" + std::to_string(::getpid()) + ".xml");
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // FileOpen reads it. CalendarUID selects calendar 3; the days it does not list come from its
  // base, calendar 1.
  std::ofstream(path) << R"(<Project xmlns="http://schemas.microsoft.com/project">
<CalendarUID>3</CalendarUID>
<Calendars>
 <Calendar><UID>1</UID><Name>Standard</Name><BaseCalendarUID>-1</BaseCalendarUID></Calendar>
 <Calendar><UID>3</UID><Name>Four days</Name><BaseCalendarUID>1</BaseCalendarUID><WeekDays>
  <WeekDay><DayType>6</DayType><DayWorking>0</DayWorking></WeekDay>
  <WeekDay><DayType>0</DayType><DayWorking>0</DayWorking>
   <TimePeriod><FromDate>2025-01-13T00:00:00</FromDate><ToDate>2025-01-13T23:59:00</ToDate></TimePeriod>
  </WeekDay>
  <WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes>
   <WorkingTime><FromTime>09:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime>
  </WorkingTimes></WeekDay>
 </WeekDays></Calendar>
</Calendars>
<Tasks><Task><UID>1</UID><Name>A</Name><Start>2025-01-09T08:00:00</Start>
<Finish>2025-01-09T17:00:00</Finish><Duration>PT8H0M0S</Duration></Task></Tasks>
</Project>)";
  auto world = worldOf(R"({"projects": []})");
  world->application()->FileOpen(path.string());
  Ref<Task> task = world->application()->ActiveProject()->GetTasks()->Items()[0];
  // Two days are 960 minutes. Thursday 1/9 gives 480, Friday is off, then comes the weekend,
  // Monday 1/13 is the exception, and Tuesday 1/14 gives the other 480 up to 5:00 PM.
  task->SetField(kDuration, "2 days");  // Thursday, then Tuesday: Monday works 9:00 to 17:00
  EXPECT_EQ(shown(task->Finish()), "1/14/2025 5:00 PM");
  // Monday from 9:00 to 17:00 has no break and so gives the same 480 minutes as a day from 8:00 to
  // 17:00 with an hour off; the other 480 fall on Tuesday.
  task->SetField(kStart, "1/6/2025 9:00 AM");  // Monday 9 to 5, Tuesday
  EXPECT_EQ(shown(task->Finish()), "1/7/2025 5:00 PM");
  fs::remove(path);
}

}  // namespace
}  // namespace marlowick::sim::testing
