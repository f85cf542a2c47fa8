// Loading and saving a schedule, as a world and as a project XML document, over n tasks: each
// should grow linearly (or n log n) in n. Schedules with links link every task to the one before
// (the one before that for a first subtask) in an outline of two levels, or all to the first
// task; every task has a custom field; the largest schedule has no links. A world file is also
// loaded and saved as the command-line host does it, in a process of its own, for its time and
// its peak memory against the file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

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

#ifdef MARLOWICK_HOST
// A text file of the bench's own, removed at exit.
class TextFile {
 public:
  TextFile(const std::string& name, const std::string& text)
      : path_((std::filesystem::temp_directory_path() /
               ("world_load_bench_" + std::to_string(getpid()) + "_" + name))
                  .string()) {
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TextFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One run of the command-line host on a world file without calls, writing the state after them
// to statePath unless it is empty: its seconds and its peak resident memory in bytes; nothing
// when the run failed. The host runs under time(1), which reports the host's own peak: a process
// forked from this one (large by now) would report this one's memory as its peak.
struct HostRun {
  double seconds = 0;
  double peakBytes = 0;
};

std::optional<HostRun> runHost(const std::string& world, const std::string& script,
                               const std::string& statePath) {
  const std::string peakFile = script + ".peak";
  std::vector<std::string> args = {"/usr/bin/time", "-f",  "%M",      "-o", peakFile,
                                   MARLOWICK_HOST,  "run", "--world", world};
  if (!statePath.empty()) args.insert(args.end(), {"--state", statePath});
  args.push_back(script);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  double peakKilobytes = 0;
  if (!(std::ifstream(peakFile) >> peakKilobytes)) return std::nullopt;
  std::filesystem::remove(peakFile);
  return HostRun{took.count(), peakKilobytes * 1024.0};
}

// The bytes of heap the world loaded from a text holds once loaded: what its rows take.
double rowBytes(const std::string& path) {
  std::string text;
  {
    std::ifstream file(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  const size_t before = mallinfo2().uordblks;
  auto world = World::loadText(text, "");
  return static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
}

// A world file of range(0) linked tasks loaded by the host, then loaded and saved (--state),
// each the fastest of the iterations, less a run on an empty world (the host's start-up). Peak
// memory is the process's beyond that of the empty run, per byte of the world file; beside it
// what the loaded rows hold, per file byte, measured in this process.
void BM_WorldFileLoadAndSave(benchmark::State& state) {
  const TextFile world("world.json", worldOf(state.range(0), kChain).dump());
  const TextFile empty("empty.json", R"({"projects": []})");
  const TextFile script("script.json", R"({"calls": []})");
  const std::string saved = world.path() + ".state.json";
  double base = std::numeric_limits<double>::infinity(), load = base, save = base;
  HostRun emptyRun, loadRun, saveRun;
  for (auto _ : state) {
    auto e = runHost(empty.path(), script.path(), "");
    auto l = runHost(world.path(), script.path(), "");
    auto s = runHost(world.path(), script.path(), saved);
    if (!e || !l || !s) {
      state.SkipWithError("a run of the host failed");
      break;
    }
    emptyRun = *e, loadRun = *l, saveRun = *s;
    base = std::min(base, e->seconds), load = std::min(load, l->seconds);
    save = std::min(save, s->seconds);
    state.SetIterationTime(s->seconds);
  }
  const double file = static_cast<double>(std::filesystem::file_size(world.path()));
  state.counters["tasks"] = static_cast<double>(state.range(0));
  state.counters["file_bytes"] = file;
  if (std::filesystem::exists(saved)) {
    state.counters["state_bytes"] = static_cast<double>(std::filesystem::file_size(saved));
    std::filesystem::remove(saved);
  }
  state.counters["load_seconds"] = load - base;
  state.counters["save_seconds"] = save - load;
  state.counters["load_peak_per_file"] = (loadRun.peakBytes - emptyRun.peakBytes) / file;
  state.counters["rows_per_file"] = rowBytes(world.path()) / file;
  state.counters["save_peak_per_file"] = (saveRun.peakBytes - emptyRun.peakBytes) / file;
}
#endif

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
#ifdef MARLOWICK_HOST
BENCHMARK(BM_WorldFileLoadAndSave)
    ->Arg(250000)
    ->Arg(1000000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_SaveProjectXml)->Apply(withLinks);

}  // namespace
}  // namespace marlowick::sim
