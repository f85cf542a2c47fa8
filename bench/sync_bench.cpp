// The synchronisation commands on generated schedules: "SYNCTASK", "ADDTASK" and "SYNCTBOM" with
// 1,000 to 50,000 records, reporting automation calls per record (from the simulated
// application's counter; the same on every machine) and time per record. "SYNCRBOM" rebuilds the
// resource lookup for every relation: its calls grow as relations times resources.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/dictionary.hpp"
#include "diagnostics/error_state.hpp"
#include "export/records.hpp"
#include "msproject/connection.hpp"
#include "sim/model/world.hpp"
#include "statistics.hpp"
#include "support/sync_commands.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/relation_sync.hpp"
#include "sync/task_sync.hpp"

namespace marlowick {
namespace {

using bench::addTaskValue;
using bench::median;
using bench::syncTaskValue;

using Clock = std::chrono::steady_clock;
using Command = std::function<void(const Variant&)>;

double secondsOf(const Command& command, const Variant& value) {
  const Clock::time_point start = Clock::now();
  command(value);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration runs the command and the direct loop, when there is one, each on a fresh
// schedule (loading it is not timed), the one first that ran second before, so that neither
// always meets the memory the other left. A single run varies with whatever else the machine
// does, so each side's figure is its fastest run.
void run(benchmark::State& state, int tasks, int resources, int records, double prescribed,
         const Command& command, const Variant& value, const Command& direct = {}) {
  int64_t calls = 0;  // of the command
  double component = std::numeric_limits<double>::infinity();
  double loop = std::numeric_limits<double>::infinity();
  // One run on a fresh schedule: its seconds and the automation calls it made.
  struct Run {
    double seconds;
    int64_t calls;
  };
  const auto timed = [&](const Command& run) {
    auto world = bench::attachedSyncSchedule(tasks, resources);
    world->resetCounts();
    const double seconds = secondsOf(run, value);
    const int64_t made = world->totalCalls();
    gTaskDict.reset();
    gResDict.reset();
    gMSProjApp = nullptr;
    sim::install(nullptr);
    return Run{seconds, made};
  };
  bool componentFirst = true;
  for (auto _ : state) {
    if (direct && !componentFirst) loop = std::min(loop, timed(direct).seconds);
    const Run ran = timed(command);
    if (gErrNumber != 0) state.SkipWithError("the command failed");
    calls = ran.calls;
    component = std::min(component, ran.seconds);
    state.SetIterationTime(ran.seconds);
    if (direct && componentFirst) loop = std::min(loop, timed(direct).seconds);
    componentFirst = !componentFirst;
  }
  state.counters["records"] = records;
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["calls_per_record"] = static_cast<double>(calls) / records;
  state.counters["prescribed_calls_per_record"] = prescribed;
  state.counters["time_per_record"] = component / records;
  if (direct) {
    state.counters["direct_time_per_record"] = loop / records;
    state.counters["ratio"] = component / loop;
  }
}

void BM_SyncTask(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(
      state, n, 1, n, 20, [](const Variant& v) { MSProjSyncTaskList("ROOT", v); }, syncTaskValue(n),
      bench::direct::syncTask);
}
void BM_AddTask(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(
      state, n, 1, n, 26, [](const Variant& v) { MSProjAddTaskList("ROOT", v); }, addTaskValue(n),
      bench::direct::addTask);
}
void BM_SyncTBOM(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(
      state, n, 1, n - 1, 12, [](const Variant& v) { MSProjSyncTBOMList("ROOT", v); },
      bench::syncTbomValue(n), bench::direct::syncTbom);
}
// range(0) relations over as many tasks, range(1) resources.
void BM_SyncRBOM(benchmark::State& state) {
  const int relations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  // Per relation the resource lookup (4 per resource) and 15 more; the task lookup once.
  const double prescribed =
      (relations * (4.0 * resources + 15) + (4.0 * relations + 7)) / relations;
  run(
      state, relations, resources, relations, prescribed,
      [](const Variant& v) { MSProjSyncRBOMList("ROOT", v); },
      bench::syncRbomValue(relations, resources), bench::direct::syncRbom);
}

// "SYNCTASK" against "PM_TASKS" on the same schedule: a record synchronised against a record
// exported. Each iteration runs both, each on a fresh schedule and "SYNCTASK" on records made
// just before it, as a host makes them before its call (records made once and used by every
// iteration are cold in the caches after each schedule is built, where the export's schedule is
// warm); the one first that ran second before (as run() does); each side's time is its fastest
// run. The ratio is the median of each
// iteration's own ratio: the two runs of an iteration follow each other, so whatever else the
// machine does at the time slows both, where the fastest runs of the two sides may come from
// quieter and busier moments of the run.
void BM_SyncTaskAgainstTaskRecords(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> taskArgs = {"PM_TASKS"};
  double sync = std::numeric_limits<double>::infinity();
  double records = std::numeric_limits<double>::infinity();
  int64_t syncCalls = 0, recordCalls = 0;
  // The schedule is built first and the command's own input after it, as a host makes its
  // records once the document is open.
  const auto timed = [&](const std::function<void()>& prepare, const std::function<void()>& command,
                         int64_t& calls) {
    auto world = bench::attachedSyncSchedule(n, 1);
    prepare();
    world->resetCounts();
    const Clock::time_point start = Clock::now();
    command();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    calls = world->totalCalls();
    if (gErrNumber != 0) state.SkipWithError("a command failed");
    gTaskDict.reset();
    gResDict.reset();
    gMSProjApp = nullptr;
    sim::install(nullptr);
    return seconds;
  };
  double exportedNow = 0;  // the export's seconds in this iteration
  const auto exported = [&] {
    exportedNow =
        timed([] {}, [&] { benchmark::DoNotOptimize(MSProjGetTaskRef("ROOT", taskArgs, VbFalse)); },
              recordCalls);
    records = std::min(records, exportedNow);
  };
  std::vector<double> ratios;
  bool syncFirst = true;
  for (auto _ : state) {
    if (!syncFirst) exported();
    Variant fresh;
    const double s = timed([&] { fresh = syncTaskValue(n); },
                           [&] { MSProjSyncTaskList("ROOT", fresh); }, syncCalls);
    sync = std::min(sync, s);
    state.SetIterationTime(s);
    if (syncFirst) exported();
    ratios.push_back(s / exportedNow);
    syncFirst = !syncFirst;
  }
  state.counters["records"] = n;
  state.counters["sync_calls_per_record"] = static_cast<double>(syncCalls) / n;
  state.counters["export_calls_per_record"] = static_cast<double>(recordCalls) / n;
  state.counters["sync_time_per_record"] = sync / n;
  state.counters["export_time_per_record"] = records / n;
  state.counters["ratio"] = median(std::move(ratios));
  state.counters["fastest_ratio"] = sync / records;
}

// The fastest of a few runs at each size: more of the small ones, which vary the most.
#define SYNC_RUN(bm, n, runs) \
  BENCHMARK(bm)->Arg(n)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(runs)
#define SYNC_SIZES(bm)    \
  SYNC_RUN(bm, 1000, 15); \
  SYNC_RUN(bm, 10000, 5); \
  SYNC_RUN(bm, 50000, 3)
SYNC_SIZES(BM_SyncTask);
SYNC_SIZES(BM_AddTask);
SYNC_SIZES(BM_SyncTBOM);
// A run of 1,000 records takes a few milliseconds, which whatever else the machine does shifts
// the most: the comparison takes more of them. An odd count of iterations has a middle one.
SYNC_RUN(BM_SyncTaskAgainstTaskRecords, 1000, 61);
SYNC_RUN(BM_SyncTaskAgainstTaskRecords, 10000, 15);
SYNC_RUN(BM_SyncTaskAgainstTaskRecords, 50000, 9);
#undef SYNC_SIZES
#undef SYNC_RUN
BENCHMARK(BM_SyncRBOM)
    ->Args({1000, 100})
    ->Args({1000, 500})
    ->Args({2000, 500})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
}  // namespace marlowick
