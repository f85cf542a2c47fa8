// The export queries on generated schedules of 1,000 to 50,000 tasks: automation calls per
// exported row (from the simulated application's counter; the same on every machine) and time
// per row. Calls per row should stay flat as the schedule grows, and so should time per row.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/globals.hpp"
#include "export/assignment_relations.hpp"
#include "export/records.hpp"
#include "export/task_relations.hpp"
#include "sim/world.hpp"

namespace marlowick {
namespace {

using nlohmann::json;

constexpr int kResources = 100;

// n tasks in groups of ten: a top-level summary over nine subtasks, each subtask after the one
// before with a two-day lag and with one resource assigned; every row with a revision name.
json schedule(int n) {
  json tasks = json::array();
  for (int uid = 1; uid <= n; ++uid) {
    const bool summary = uid % 10 == 1;
    json row = {{"uid", uid},
                {"name", "Task " + std::to_string(uid)},
                {"outlineLevel", summary ? 1 : 2},
                {"fields", {{"Text30", "T-" + std::to_string(uid)}}}};
    if (!summary) {
      if (uid % 10 != 2) row["predecessors"] = {{{"uid", uid - 1}, {"lag", "2d"}}};
      row["assignments"] = {{{"resource", uid % kResources + 1}, {"work", 480}, {"delay", "1d"}}};
    }
    tasks.push_back(std::move(row));
  }
  json resources = json::array();
  for (int uid = 1; uid <= kResources; ++uid) {
    resources.push_back({{"uid", uid},
                         {"name", "Resource " + std::to_string(uid)},
                         {"fields", {{"Text30", "R-" + std::to_string(uid)}}}});
  }
  json plan = {{"fullName", "/data/Plan.mpp"},
               {"summary", {{"name", "PLAN"}}},
               {"tasks", tasks},
               {"resources", resources}};
  return {{"projects", {plan}}};
}

// One loaded schedule per size, attached as the running application.
sim::World& attached(int n) {
  static std::map<int, std::shared_ptr<sim::World>> worlds;
  auto& world = worlds[n];
  if (!world) world = sim::World::load(schedule(n));
  sim::install(world);
  gMSProjApp = world->application();
  gTaskRevField = 0x0B400150;  // task Text30
  gResRevField = 0x0C4000F4;   // resource Text30
  return *world;
}

void run(benchmark::State& state, const std::function<Ref<Collection>()>& query) {
  sim::World& world = attached(static_cast<int>(state.range(0)));
  int64_t rows = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    world.resetCounts();
    Ref<Collection> result = query();
    rows = result->count();
    calls = world.totalCalls();
    benchmark::DoNotOptimize(rows);
  }
  if (gErrNumber != 0) state.SkipWithError("the query failed");
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["calls_per_row"] = static_cast<double>(calls) / static_cast<double>(rows);
  state.counters["time_per_row"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

const std::vector<std::string> kTaskArgs = {"PM_TASKS"};
const std::vector<std::string> kResourceArgs = {"PM_RESOURCES"};

void BM_TaskRef(benchmark::State& state) {
  run(state, [] { return MSProjGetTaskRef("ROOT", kTaskArgs, VbFalse); });
}
void BM_TaskToTaskRel(benchmark::State& state) {
  run(state, [] { return MSProjGetTaskToTaskRel("ROOT", VbFalse); });
}
void BM_WBSTaskToTaskRel(benchmark::State& state) {
  run(state, [] { return MSProjGetWBSTaskToTaskRel("ROOT"); });
}
void BM_TaskToResRel(benchmark::State& state) {
  run(state, [] { return MSProjGetTaskToResRel("ROOT", VbFalse); });
}
void BM_ResRef(benchmark::State& state) {
  run(state, [] { return MSProjGetResRef("ROOT", kResourceArgs, VbFalse); });
}

#define EXPORT_SIZES ->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_TaskRef) EXPORT_SIZES;
BENCHMARK(BM_TaskToTaskRel) EXPORT_SIZES;
BENCHMARK(BM_WBSTaskToTaskRel) EXPORT_SIZES;
BENCHMARK(BM_TaskToResRel) EXPORT_SIZES;
BENCHMARK(BM_ResRef) EXPORT_SIZES;
#undef EXPORT_SIZES

}  // namespace
}  // namespace marlowick
