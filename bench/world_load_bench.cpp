// Loading and saving a schedule, as a world and as a project XML document, over n tasks: each
// should grow linearly (or n log n) in n. Schedules with links link every task to the one before
// (the one before that for a first subtask) in an outline of two levels, or all to the first
// task; every task has a custom field; the largest schedule has no links.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/formats/project_xml.hpp"
#include "sim/model/world.hpp"

namespace marlowick::sim {
namespace {

using nlohmann::json;

// How the tasks are linked: not at all, each to the one before, or all to the first (a start
// milestone with every other task after it, in a flat outline).
enum Links : int64_t { kNone = 0, kChain = 1, kFromFirst = 2 };

json scheduleOf(int64_t tasks, int64_t links) {
  json rows = json::array();
  rows.get_ref<json::array_t&>().reserve(static_cast<size_t>(tasks));
  for (int64_t i = 1; i <= tasks; ++i) {
    json row = {{"uid", i}, {"name", "Task " + std::to_string(i)}};
    row["outlineLevel"] = links == kFromFirst || i % 10 == 1 ? 1 : 2;
    row["fields"] = {{"Text30", "T-" + std::to_string(i)}};
    // The task before, unless that is this task's summary task.
    int64_t before = i % 10 == 2 ? i - 2 : i - 1;
    if (links == kFromFirst) before = i > 1 ? 1 : 0;
    if (links != kNone && before > 0) {
      row["predecessors"] = json::array({{{"uid", before}, {"lag", 480}}});
    }
    rows.push_back(std::move(row));
  }
  json resources = json::array({{{"uid", 1}, {"name", "Anna"}}});
  return {{"name", "Big.mpp"}, {"tasks", std::move(rows)}, {"resources", std::move(resources)}};
}

json worldOf(int64_t tasks, int64_t links) {
  return {{"projects", json::array({scheduleOf(tasks, links)})}};
}

// The same schedule as a project XML file, written once per size and removed at exit.
class XmlFile {
 public:
  XmlFile()
      : path_((std::filesystem::temp_directory_path() /
               ("world_load_bench_" + std::to_string(getpid()) + ".xml"))
                  .string()) {}
  ~XmlFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::string& of(int64_t tasks) {
    if (written_ != tasks) {
      writeProjectXml(scheduleOf(tasks, kChain), path_);
      written_ = tasks;
    }
    return path_;
  }

 private:
  std::string path_;
  int64_t written_ = -1;
};

std::string xmlFileOf(int64_t tasks) {
  static XmlFile file;
  return file.of(tasks);
}

void BM_LoadWorld(benchmark::State& state) {
  json world = worldOf(state.range(0), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(World::load(world));
  state.SetComplexityN(state.range(0));
}

void BM_SaveWorld(benchmark::State& state) {
  auto world = World::load(worldOf(state.range(0), state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(world->save());
  state.SetComplexityN(state.range(0));
}

void BM_LoadProjectXml(benchmark::State& state) {
  json world = {{"projects", json::array({{{"file", xmlFileOf(state.range(0))}}})}};
  for (auto _ : state) benchmark::DoNotOptimize(World::load(world));
  state.SetComplexityN(state.range(0));
}

void BM_SaveProjectXml(benchmark::State& state) {
  auto world = World::load({{"projects", json::array({{{"file", xmlFileOf(state.range(0))}}})}});
  std::string path = xmlFileOf(state.range(0)) + ".saved.xml";
  for (auto _ : state) world->application()->ActiveProject()->SaveAs(path, Variant(), Variant());
  std::filesystem::remove(path);
  state.SetComplexityN(state.range(0));
}

// Arguments: tasks, and how they are linked.
void withLinks(benchmark::internal::Benchmark* b) {
  b->Args({5000, kChain})->Args({50000, kChain})->Unit(benchmark::kMillisecond);
}

void fromFirst(benchmark::internal::Benchmark* b) {
  b->Args({5000, kFromFirst})->Args({50000, kFromFirst})->Unit(benchmark::kMillisecond);
}

// A million tasks without links, timed once: the figure is its ratio to the smaller ones.
void withoutLinks(benchmark::internal::Benchmark* b) {
  b->Args({1000000, kNone})->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadWorld)->Apply(withLinks);
BENCHMARK(BM_LoadWorld)->Apply(fromFirst);
BENCHMARK(BM_LoadWorld)->Apply(withoutLinks);
BENCHMARK(BM_SaveWorld)->Apply(withLinks);
BENCHMARK(BM_SaveWorld)->Apply(fromFirst);
BENCHMARK(BM_SaveWorld)->Apply(withoutLinks);
BENCHMARK(BM_LoadProjectXml)->Apply(withLinks);
BENCHMARK(BM_SaveProjectXml)->Apply(withLinks);

}  // namespace
}  // namespace marlowick::sim
