// The synchronisation commands on generated schedules: "SYNCTASK", "ADDTASK" and "SYNCTBOM" with
// 1,000 to 50,000 records, reporting automation calls per record (from the simulated
// application's counter; the same on every machine) and time per record. "SYNCRBOM" rebuilds the
// resource lookup for every relation: its calls grow as relations times resources.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "common/dictionary.hpp"
#include "common/globals.hpp"
#include "sim/world.hpp"
#include "sync_commands.hpp"
#include "sync/relation_sync.hpp"
#include "sync/task_sync.hpp"

namespace marlowick {
namespace {

using bench::addTaskValue;
using bench::syncTaskValue;

using Clock = std::chrono::steady_clock;
using Command = std::function<void(const Variant&)>;

double secondsOf(const Command& command, const Variant& value) {
  const Clock::time_point start = Clock::now();
  command(value);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the command on a fresh schedule each iteration (loading it is not timed), then the direct
// loop, when there is one, on another fresh schedule, so that both meet the same state of the
// machine.
void run(benchmark::State& state, int tasks, int resources, int records, double prescribed,
         const Command& command, const Variant& value, const Command& direct = {}) {
  int64_t calls = 0;
  double component = 0;
  double loop = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = bench::attachedSyncSchedule(tasks, resources);
    world->resetCounts();
    state.ResumeTiming();
    component += secondsOf(command, value);
    state.PauseTiming();
    calls = world->totalCalls();
    if (gErrNumber != 0) state.SkipWithError("the command failed");
    gTaskDict.reset();
    gResDict.reset();
    if (direct) {
      world = bench::attachedSyncSchedule(tasks, resources);
      loop += secondsOf(direct, value);
    }
    gMSProjApp = nullptr;
    sim::install(nullptr);
    world.reset();
    state.ResumeTiming();
  }
  state.counters["records"] = records;
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["calls_per_record"] = static_cast<double>(calls) / records;
  state.counters["prescribed_calls_per_record"] = prescribed;
  state.counters["time_per_record"] = benchmark::Counter(
      records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (direct) state.counters["ratio"] = component / loop;
}

void BM_SyncTask(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(
      state, n, 1, n, 20, [](const Variant& v) { MSProjSyncTaskList("ROOT", v); },
      syncTaskValue(n), bench::direct::syncTask);
}
void BM_AddTask(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(
      state, n, 1, n, 26, [](const Variant& v) { MSProjAddTaskList("ROOT", v); },
      addTaskValue(n), bench::direct::addTask);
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

#define SYNC_SIZES ->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)
BENCHMARK(BM_SyncTask) SYNC_SIZES;
BENCHMARK(BM_AddTask) SYNC_SIZES;
BENCHMARK(BM_SyncTBOM) SYNC_SIZES;
#undef SYNC_SIZES
BENCHMARK(BM_SyncRBOM)
    ->Args({1000, 100})
    ->Args({1000, 500})
    ->Args({2000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace marlowick
