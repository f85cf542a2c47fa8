// Opening and saving a Microsoft Project XML schedule of n tasks in the simulated application,
// against a bare pugixml parse of the same file. The schedule is shaped as Microsoft Project
// writes one: every task with the elements the application saves for it, two custom fields, a
// link to the task before (in an outline of two levels), one assignment of one of 500 resources
// with its timephased work.
// Opening should take at most twice the bare parse, and both opening and saving grow linearly.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "sim/model/world.hpp"

namespace marlowick::sim {
namespace {

// writeAssignment spreads the tasks over UIDs 1 to this number, and scheduleOf writes exactly
// those resources, so every ResourceUID in the file has its resource.
constexpr int kResources = 500;

// Appends one line, the element with its text. The value goes in as it is, without XML escaping,
// so callers may pass only text free of characters such as & and <; the digits, dates and plain
// names used here are.
void leaf(std::string& out, const char* indent, const char* name, const std::string& value) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  out += value;
  out += "</";
  out += name;
  out += ">\n";
}

// The elements of an ordinary task as Microsoft Project writes them, past its own fields.
constexpr std::pair<const char*, const char*> kTaskTail[] = {{"Duration", "PT8H0M0S"},
                                                             {"DurationFormat", "7"},
                                                             {"Work", "PT8H0M0S"},
                                                             {"ResumeValid", "0"},
                                                             {"EffortDriven", "0"},
                                                             {"Recurring", "0"},
                                                             {"OverAllocated", "0"},
                                                             {"Estimated", "0"},
                                                             {"Milestone", "0"},
                                                             {"Summary", "0"},
                                                             {"Critical", "1"},
                                                             {"IsSubproject", "0"},
                                                             {"IsSubprojectReadOnly", "0"},
                                                             {"ExternalTask", "0"},
                                                             {"StartVariance", "0"},
                                                             {"FinishVariance", "0"},
                                                             {"WorkVariance", "0.00"},
                                                             {"FreeSlack", "0"},
                                                             {"TotalSlack", "0"},
                                                             {"FixedCost", "0"},
                                                             {"FixedCostAccrual", "3"},
                                                             {"PercentComplete", "0"},
                                                             {"PercentWorkComplete", "0"},
                                                             {"Cost", "0"},
                                                             {"OvertimeCost", "0"},
                                                             {"OvertimeWork", "PT0H0M0S"},
                                                             {"ActualDuration", "PT0H0M0S"},
                                                             {"ActualCost", "0"},
                                                             {"ActualOvertimeCost", "0"},
                                                             {"ActualWork", "PT0H0M0S"},
                                                             {"ActualOvertimeWork", "PT0H0M0S"},
                                                             {"RegularWork", "PT8H0M0S"},
                                                             {"RemainingDuration", "PT8H0M0S"},
                                                             {"RemainingCost", "0"},
                                                             {"RemainingWork", "PT8H0M0S"},
                                                             {"RemainingOvertimeCost", "0"},
                                                             {"RemainingOvertimeWork", "PT0H0M0S"},
                                                             {"ACWP", "0.00"},
                                                             {"CV", "0.00"},
                                                             {"ConstraintType", "0"},
                                                             {"CalendarUID", "-1"},
                                                             {"LevelAssignments", "1"},
                                                             {"LevelingCanSplit", "1"},
                                                             {"LevelingDelay", "0"},
                                                             {"LevelingDelayFormat", "8"},
                                                             {"IgnoreResourceCalendar", "0"},
                                                             {"HideBar", "0"},
                                                             {"Rollup", "0"},
                                                             {"BCWS", "0.00"},
                                                             {"BCWP", "0.00"},
                                                             {"PhysicalPercentComplete", "0"},
                                                             {"EarnedValueMethod", "0"}};

// The elements that are the same for every assignment. Those that depend on the assignment's
// number are written by writeAssignment ahead of these.
constexpr std::pair<const char*, const char*> kAssignmentTail[] = {
    {"PercentWorkComplete", "0"},
    {"ActualCost", "0"},
    {"ActualOvertimeCost", "0"},
    {"ActualOvertimeWork", "PT0H0M0S"},
    {"ActualWork", "PT0H0M0S"},
    {"ACWP", "0.00"},
    {"Confirmed", "0"},
    {"Cost", "0"},
    {"CostRateTable", "0"},
    {"CostVariance", "0"},
    {"CV", "0.00"},
    {"Delay", "0"},
    {"FinishVariance", "0"},
    {"WorkVariance", "0.00"},
    {"HasFixedRateUnits", "1"},
    {"FixedMaterial", "0"},
    {"LevelingDelay", "0"},
    {"LevelingDelayFormat", "7"},
    {"LinkedFields", "0"},
    {"Milestone", "0"},
    {"Overallocated", "0"},
    {"OvertimeCost", "0"},
    {"OvertimeWork", "PT0H0M0S"},
    {"RegularWork", "PT8H0M0S"},
    {"RemainingCost", "0"},
    {"RemainingOvertimeCost", "0"},
    {"RemainingOvertimeWork", "PT0H0M0S"},
    {"RemainingWork", "PT8H0M0S"},
    {"ResponsePending", "0"},
    {"StartVariance", "0"},
    {"Units", "1"},
    {"UpdateNeeded", "0"},
    {"VAC", "0.00"},
    {"Work", "PT8H0M0S"},
    {"WorkContour", "0"},
    {"BCWS", "0.00"},
    {"BCWP", "0.00"},
    {"BookingType", "0"}};

// The date for number i, ending in "T" so that the caller only appends a time of day. Days stop at
// 28, so the date exists in every month: i = 30 gives month 30 / 28 + 1 = 2 and day 30 % 28 + 1 =
// 3, thus "2025-02-03T". After 336 numbers the dates start again at 1 January, so large schedules
// stay within one year.
std::string day(int64_t i) {
  char text[24];
  std::snprintf(text, sizeof text, "2025-%02d-%02dT", static_cast<int>(i / 28 % 12 + 1),
                static_cast<int>(i % 28 + 1));
  return text;
}

// Appends task i, counted from 1; number 0 is the root task that scheduleOf writes itself. The
// number serves as UID and ID alike, which is what lets links and assignments refer to a task by
// its number alone.
void writeTask(std::string& out, int64_t i) {
  const char* in = "\t\t\t";
  out += "\t\t<Task>\n";
  leaf(out, in, "UID", std::to_string(i));
  leaf(out, in, "ID", std::to_string(i));
  leaf(out, in, "Name", "Task " + std::to_string(i));
  leaf(out, in, "Type", "0");
  leaf(out, in, "IsNull", "0");
  leaf(out, in, "CreateDate", "2025-01-02T09:00:00");
  leaf(out, in, "WBS", std::to_string(i));
  leaf(out, in, "OutlineNumber", std::to_string(i));
  // Tasks 1, 11, 21 and so on stand at level 1, and the nine after each at level 2 beneath it.
  leaf(out, in, "OutlineLevel", i % 10 == 1 ? "1" : "2");
  leaf(out, in, "Priority", "500");
  leaf(out, in, "Start", day(i) + "08:00:00");
  leaf(out, in, "Finish", day(i) + "17:00:00");
  for (const auto& [name, value] : kTaskTail) leaf(out, in, name, value);
  // Task 12 is the first under summary task 11, so it links to 10 instead; 13 links to 12, and 11
  // to 10. Tasks 1 and 2 both come out at 0 and get no link, since 0 is the root task.
  int64_t before = i % 10 == 2 ? i - 2 : i - 1;  // not the task's own summary task
  if (before > 0) {
    out += "\t\t\t<PredecessorLink>\n";
    leaf(out, "\t\t\t\t", "PredecessorUID", std::to_string(before));
    leaf(out, "\t\t\t\t", "Type", "1");
    leaf(out, "\t\t\t\t", "CrossProject", "0");
    leaf(out, "\t\t\t\t", "LinkLag", "4800");
    leaf(out, "\t\t\t\t", "LagFormat", "7");
    out += "\t\t\t</PredecessorLink>\n";
  }
  // The first of these IDs must match the FieldID that scheduleOf declares in the header, where
  // Text30 gets its alias.
  for (const char* field : {"188744016", "188743767"}) {  // Text30, Number1
    out += "\t\t\t<ExtendedAttribute>\n";
    leaf(out, "\t\t\t\t", "FieldID", field);
    // The sixth character tells the two IDs apart: it is '4' in 188744016 and '3' in 188743767.
    // Task 7 thus gets the text "T-7" in the first field and the bare number 7 in the second. A
    // further field in the list would need this test looked at again.
    leaf(out, "\t\t\t\t", "Value", field[5] == '4' ? "T-" + std::to_string(i) : std::to_string(i));
    out += "\t\t\t</ExtendedAttribute>\n";
  }
  out += "\t\t</Task>\n";
}

// Appends resource i, with its number as both UID and ID. Numbers must start at 1, as the
// ResourceUID of an assignment does.
void writeResource(std::string& out, int i) {
  const char* in = "\t\t\t";
  out += "\t\t<Resource>\n";
  leaf(out, in, "UID", std::to_string(i));
  leaf(out, in, "ID", std::to_string(i));
  leaf(out, in, "Name", "Resource " + std::to_string(i));
  leaf(out, in, "Type", "1");
  leaf(out, in, "IsNull", "0");
  leaf(out, in, "Initials", "R" + std::to_string(i));
  leaf(out, in, "MaxUnits", "1.00");
  leaf(out, in, "StandardRate", "50");
  leaf(out, in, "StandardRateFormat", "2");
  leaf(out, in, "CalendarUID", "3");
  leaf(out, in, "IsCostResource", "0");
  out += "\t\t</Resource>\n";
}

// Appends the one assignment of task i. It takes the task's number as its own UID too, so
// assignments and tasks match one to one.
void writeAssignment(std::string& out, int64_t i) {
  const char* in = "\t\t\t";
  out += "\t\t<Assignment>\n";
  leaf(out, in, "UID", std::to_string(i));
  leaf(out, in, "TaskUID", std::to_string(i));
  // The remainder runs from 0 to 499, so the result stays within 1 to 500: task 1 gets resource 2,
  // task 499 gets 500 and task 500 gets 1.
  leaf(out, in, "ResourceUID", std::to_string(i % kResources + 1));
  leaf(out, in, "Start", day(i) + "08:00:00");
  leaf(out, in, "Finish", day(i) + "17:00:00");
  for (const auto& [name, value] : kAssignmentTail) leaf(out, in, name, value);
  // The work of the day, as Microsoft Project writes it for every assignment with work.
  out += "\t\t\t<TimephasedData>\n";
  leaf(out, "\t\t\t\t", "Type", "1");
  // The UID here is that of the assignment, the same as written above.
  leaf(out, "\t\t\t\t", "UID", std::to_string(i));
  leaf(out, "\t\t\t\t", "Start", day(i) + "08:00:00");
  leaf(out, "\t\t\t\t", "Finish", day(i) + "17:00:00");
  leaf(out, "\t\t\t\t", "Unit", "2");
  // A single entry holds the whole work of the assignment, so this value has to agree with Work in
  // kAssignmentTail, and its start and finish are the assignment's own.
  leaf(out, "\t\t\t\t", "Value", "PT8H0M0S");
  out += "\t\t\t</TimephasedData>\n";
  out += "\t\t</Assignment>\n";
}

// Builds the whole document in memory: the header with the root task, then the tasks, the
// resources and the assignments. The resource section is the same length at every size, while
// tasks and assignments grow with the argument, so the file grows nearly in step with it.
std::string scheduleOf(int64_t tasks) {
  // The header leaves the Tasks element open after the root task, and the loop below goes on
  // inside it.
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
      "\t<SaveVersion>14</SaveVersion>\n\t<Name>Big.xml</Name>\n\t<Title>BIG-1</Title>\n"
      "\t<StartDate>2025-01-01T08:00:00</StartDate>\n\t<FinishDate>2025-12-28T17:00:00</"
      "FinishDate>\n"
      "\t<CurrencyCode>USD</CurrencyCode>\n"
      "\t<ExtendedAttributes>\n\t\t<ExtendedAttribute>\n\t\t\t<FieldID>188744016</FieldID>\n"
      "\t\t\t<FieldName>Text30</FieldName>\n\t\t\t<Alias>RevName</Alias>\n"
      "\t\t</ExtendedAttribute>\n\t</ExtendedAttributes>\n\t<Tasks>\n"
      "\t\t<Task>\n\t\t\t<UID>0</UID>\n\t\t\t<ID>0</ID>\n\t\t\t<Name>BIG-1</Name>\n"
      "\t\t\t<OutlineLevel>0</OutlineLevel>\n\t\t</Task>\n";
  // Starts at 1 because the header already holds the task with UID 0.
  for (int64_t i = 1; i <= tasks; ++i) writeTask(out, i);
  out += "\t</Tasks>\n\t<Resources>\n";
  for (int i = 1; i <= kResources; ++i) writeResource(out, i);
  out += "\t</Resources>\n\t<Assignments>\n";
  // Runs over the same numbers as the tasks, so each TaskUID names a task written above.
  for (int64_t i = 1; i <= tasks; ++i) writeAssignment(out, i);
  out += "\t</Assignments>\n</Project>\n";
  return out;
}

// The schedule as a file, written once per size and removed at exit.
class ScheduleFile {
 public:
  // The process id in the name keeps benchmarks running at the same time out of each other's
  // directory.
  ScheduleFile()
      : dir_(std::filesystem::temp_directory_path() / ("mspdi_bench_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  // Takes the whole directory, the saved schedules included. The overload with an error code is
  // used so that a failed removal does not throw out of the destructor.
  ~ScheduleFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // Returns the path of the schedule with that many tasks, making the file on the first request
  // for the size. Callers ask for it before their timed loop, so generating it is not measured.
  std::string of(int64_t tasks) {
    std::string path = (dir_ / ("Big-" + std::to_string(tasks) + ".xml")).string();
    // The stream is a temporary, closed at the end of this statement, so the file is flushed
    // before its path is returned. Binary mode keeps the line ends as generated.
    if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << scheduleOf(tasks);
    return path;
  }
  // Only names the file; the save itself creates it. The different prefix keeps a save from
  // overwriting the schedule that the other benchmarks read, and the shared directory has it
  // removed at exit with the rest.
  std::string saved(int64_t tasks) {
    return (dir_ / ("Saved-" + std::to_string(tasks) + ".xml")).string();
  }

 private:
  std::filesystem::path dir_;
};

// Made on first use and destroyed at normal exit. All benchmarks share this one object, so they
// read the very same file for a size.
ScheduleFile& files() {
  static ScheduleFile file;
  return file;
}

// To be called after the timed loop, when the count of iterations is final. The path is that of
// the generated schedule in all three benchmarks, saving included, so their bytes per second rest
// on the same file size and can be compared directly.
void counters(benchmark::State& state, const std::string& path) {
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

// What any reader of the file pays at least: pugixml's parse of the file with its default
// options. Freeing the document is not timed, as it is not for opening.
void BM_BarePugixmlParse(benchmark::State& state) {
  std::string path = files().of(state.range(0));
  for (auto _ : state) {
    // Held by pointer so that the document can be freed inside the pause below; as a plain local
    // it would be destroyed at the end of the loop body, with the timer running.
    auto document = std::make_unique<pugi::xml_document>();
    benchmark::DoNotOptimize(document->load_file(path.c_str()));
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  counters(state, path);
}

void BM_OpenMspdi(benchmark::State& state) {
  std::string path = files().of(state.range(0));
  for (auto _ : state) {
    // Each iteration opens the file in a new world without projects, so no open finds a schedule
    // left by an earlier one. Building that world is not timed.
    state.PauseTiming();
    auto world = World::load(nlohmann::json::parse(R"({"projects": []})"));
    state.ResumeTiming();
    // The only timed step: reading the file and building the project from it.
    world->application()->FileOpen(path);
    state.PauseTiming();
    // Freed while paused, as the document is in the bare parse, so that the two times cover the
    // same kind of work.
    world.reset();
    state.ResumeTiming();
  }
  counters(state, path);
}

// The schedule is opened once, before the loop, and the same project is then saved again and again
// to one path, so the loop times saving alone.
void BM_SaveMspdi(benchmark::State& state) {
  std::string path = files().of(state.range(0));
  auto world = World::load(nlohmann::json::parse(R"({"projects": []})"));
  world->application()->FileOpen(path);
  Ref<Project> project = world->application()->ActiveProject();
  std::string saved = files().saved(state.range(0));
  for (auto _ : state) project->SaveAs(saved, Variant(), Variant());
  // Counts the bytes of the schedule that was opened, not of the file just saved.
  counters(state, path);
}

// Several runs each: the first open of a large schedule in a process also pays for the memory
// the process takes from the system, which later ones reuse, as the bare parse does.
void sizes(benchmark::internal::Benchmark* b) {
  // The two sizes are a factor of ten apart, so linear growth shows as about ten times the time.
  // The minimum is in seconds and makes the library repeat the runs until it is reached.
  b->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(3);
}

// The same sizes apply to all three, so the time to open can be divided by that of the bare parse
// at each size. Run in this order, the bare parse comes first and is the one that has the files
// generated.
BENCHMARK(BM_BarePugixmlParse)->Apply(sizes);
BENCHMARK(BM_OpenMspdi)->Apply(sizes);
BENCHMARK(BM_SaveMspdi)->Apply(sizes);

}  // namespace
}  // namespace marlowick::sim
