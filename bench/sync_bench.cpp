// The synchronisation commands on generated schedules: "SYNCTASK", "ADDTASK" and "SYNCTBOM" with
// 1,000 to 50,000 records, reporting automation calls per record (from the simulated
// application's counter; the same on every machine) and time per record. "SYNCRBOM" rebuilds the
// resource lookup for every relation: its calls grow as relations times resources.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/dictionary.hpp"
#include "common/globals.hpp"
#include "sim/world.hpp"
#include "sync/relation_sync.hpp"
#include "sync/task_sync.hpp"

namespace marlowick {
namespace {

using nlohmann::json;

std::string taskName(int uid) { return "T-" + std::to_string(uid); }
std::string resourceName(int uid) { return "R-" + std::to_string(uid); }

// n tasks in a chain (each after the one before, one day of lag), every one named; r resources.
json schedule(int n, int r) {
  json tasks = json::array();
  for (int uid = 1; uid <= n; ++uid) {
    json row = {{"uid", uid},
                {"name", "Task " + std::to_string(uid)},
                {"fields", {{"Text30", taskName(uid)}}}};
    if (uid > 1) row["predecessors"] = {{{"uid", uid - 1}, {"lag", 480}}};
    tasks.push_back(std::move(row));
  }
  json resources = json::array();
  for (int uid = 1; uid <= r; ++uid) {
    resources.push_back({{"uid", uid},
                         {"name", "Resource " + std::to_string(uid)},
                         {"fields", {{"Text30", resourceName(uid)}}}});
  }
  return {{"projects",
           {{{"fullName", "/data/Plan.mpp"},
             {"summary", {{"name", "PLAN"}}},
             {"tasks", tasks},
             {"resources", resources}}}}};
}

std::shared_ptr<Dictionary> taskRecord(const std::string& revName, int i) {
  auto r = std::make_shared<Dictionary>();
  r->add("RevName", Variant(revName));
  r->add("RevDes", Variant("Task " + std::to_string(i) + " again"));
  r->add("TaskSDate", Variant("1/7/2025 8:00:00 AM"));
  r->add("TaskEDate", Variant("1/8/2025 5:00:00 PM"));
  r->add("TaskPriority", Variant(int32_t{600}));
  r->add("TaskType", Variant("Fixed Duration"));
  r->add("TaskStatus", Variant(""));
  r->add("TaskPntCpt", Variant("10%"));
  r->add("TaskWBSCode", Variant(std::to_string(i)));
  return r;
}

Variant array(std::vector<Variant> items) { return Variant(Array{0, std::move(items)}); }

// Every task's record, by its name.
Variant syncTaskValue(int n) {
  auto value = std::make_shared<Dictionary>();
  for (int i = 1; i <= n; ++i) value->add(taskName(i), Variant(taskRecord(taskName(i), i)));
  return Variant(value);
}
// n new tasks, appended.
Variant addTaskValue(int n) {
  auto value = std::make_shared<Dictionary>();
  for (int i = 1; i <= n; ++i) {
    value->add(std::to_string(i) + "^$&&$^", Variant(taskRecord("N-" + std::to_string(i), i)));
  }
  return Variant(value);
}
// Every link of the chain again, with two hours of lag.
Variant syncTbomValue(int n) {
  auto value = std::make_shared<Dictionary>();
  for (int i = 1; i < n; ++i) {
    value->add(taskName(i) + "^$&&$^" + taskName(i + 1),
               array({Variant(taskName(i)), Variant(taskName(i + 1)), Variant::integer(1),
                      Variant("2"), Variant::integer(1)}));
  }
  return Variant(value);
}
// Task i gets resource i modulo the resources, 8 hours of work.
Variant syncRbomValue(int relations, int resources) {
  auto value = std::make_shared<Dictionary>();
  for (int i = 1; i <= relations; ++i) {
    const std::string resource = resourceName((i - 1) % resources + 1);
    value->add(taskName(i) + "^$&&$^" + resource,
               array({Variant(taskName(i)), Variant(resource), Variant("8"), Variant::integer(1),
                      Variant("0"), Variant::integer(1)}));
  }
  return Variant(value);
}

// Runs the command on a fresh schedule each iteration (loading it is not timed).
void run(benchmark::State& state, int tasks, int resources, int records,
         const std::function<bool(const Variant&)>& command, const Variant& value) {
  int64_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = sim::World::load(schedule(tasks, resources));
    sim::install(world);
    gMSProjApp = world->application();
    gTaskRevField = 0x0B400150;  // task Text30
    gResRevField = 0x0C4000F4;   // resource Text30
    world->resetCounts();
    state.ResumeTiming();
    benchmark::DoNotOptimize(command(value));
    state.PauseTiming();
    calls = world->totalCalls();
    if (gErrNumber != 0) state.SkipWithError("the command failed");
    gTaskDict.reset();
    gResDict.reset();
    gMSProjApp = nullptr;
    sim::install(nullptr);
    world.reset();
    state.ResumeTiming();
  }
  state.counters["records"] = records;
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["calls_per_record"] = static_cast<double>(calls) / records;
  state.counters["time_per_record"] = benchmark::Counter(
      records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SyncTask(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(
      state, n, 1, n, [](const Variant& v) { return MSProjSyncTaskList("ROOT", v); },
      syncTaskValue(n));
}
void BM_AddTask(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(
      state, n, 1, n, [](const Variant& v) { return MSProjAddTaskList("ROOT", v); },
      addTaskValue(n));
}
void BM_SyncTBOM(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  run(
      state, n, 1, n - 1, [](const Variant& v) { return MSProjSyncTBOMList("ROOT", v); },
      syncTbomValue(n));
}
// range(0) relations over as many tasks, range(1) resources.
void BM_SyncRBOM(benchmark::State& state) {
  const int relations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  run(
      state, relations, resources, relations,
      [](const Variant& v) { return MSProjSyncRBOMList("ROOT", v); },
      syncRbomValue(relations, resources));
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
