// The export queries on generated schedules of 1,000 to 50,000 tasks, those of
// tests/support/export_queries.hpp: automation calls per exported row (from the simulated
// application's counter; the same on every machine), time per row, and the component's time
// against a direct loop that makes the same calls and builds the same collections. Calls per row
// and time per row should stay flat as the schedule grows; the ratio is the component's own cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "diagnostics/error_state.hpp"
#include "support/export_queries.hpp"

namespace marlowick::bench {
namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<Ref<Collection>()>& query, int64_t& rows) {
  const Clock::time_point start = Clock::now();
  Ref<Collection> result = query();
  const Clock::time_point end = Clock::now();
  rows = result->count();
  benchmark::DoNotOptimize(result);
  return std::chrono::duration<double>(end - start).count();
}

// Each iteration runs the component's query, then the direct loop, each timed on its own so
// that both meet the same state of the machine.
void runQuery(benchmark::State& state, const ExportQuery& query) {
  sim::World& world = attachedSchedule(static_cast<int>(state.range(0)));
  int64_t rows = 0;
  int64_t calls = 0;
  double component = 0;
  double direct = 0;
  for (auto _ : state) {
    world.resetCounts();
    component += secondsOf(query.component, rows);
    calls = world.totalCalls();
    direct += secondsOf(query.direct, rows);
  }
  if (gErrNumber != 0) state.SkipWithError("the query failed");
  const auto perRow = [&](double seconds) {
    return seconds / static_cast<double>(state.iterations()) / static_cast<double>(rows) * 1e9;
  };
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["calls_per_row"] = static_cast<double>(calls) / static_cast<double>(rows);
  state.counters["prescribed_calls_per_row"] =
      static_cast<double>(query.calls(state.range(0))) / static_cast<double>(rows);
  state.counters["ns_per_row"] = perRow(component);
  state.counters["direct_ns_per_row"] = perRow(direct);
  state.counters["ratio"] = component / direct;
}

const bool registered = [] {
  for (const ExportQuery& query : exportQueries()) {
    benchmark::RegisterBenchmark(query.name, [&query](benchmark::State& s) { runQuery(s, query); })
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(50000)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace marlowick::bench
