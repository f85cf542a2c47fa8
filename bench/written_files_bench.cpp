// Opening and saving project XML files as people write them (bench/written_schedule.hpp) in the
// simulated application, at 5,000 to 200,000 tasks: against a bare pugixml parse of the same
// file, and against the same file without references. Opening should take at most twice the
// bare parse, saving at most 1.5 times the opening, and both grow linearly. The figures of the
// goals come from fresh processes (bench/written_memory.cpp), each timing one parse, open or save
// and its peak memory; the runs in this process (repeated, the heap kept between them) are
// further figures.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "sim/formats/xml_document.hpp"
#include "sim/model/world.hpp"
#include "written_schedule.hpp"

namespace marlowick::sim {
namespace {

// The files, written once per size and form and removed at exit.
class WrittenFiles {
 public:
  WrittenFiles()
      : dir_(std::filesystem::temp_directory_path() /
             ("written_files_bench_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~WrittenFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string of(int64_t tasks, bool references) {
    std::string path =
        (dir_ / ("Written-" + std::to_string(tasks) + (references ? "" : "-plain") + ".xml"))
            .string();
    if (!std::filesystem::exists(path)) {
      std::ofstream(path, std::ios::binary) << bench::writtenSchedule(tasks, references);
    }
    return path;
  }
  std::string saved() const { return (dir_ / "Saved.xml").string(); }

 private:
  std::filesystem::path dir_;
};

WrittenFiles& files() {
  static WrittenFiles files;
  return files;
}

std::shared_ptr<World> emptyWorld() {
  return World::load(nlohmann::json::parse(R"({"projects": []})"));
}

void sizeCounters(benchmark::State& state, const std::string& path) {
  state.counters["tasks"] = static_cast<double>(state.range(0));
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void counters(benchmark::State& state, const std::string& path) {
  sizeCounters(state, path);
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(state.counters["file_bytes"]));
}

// range(0) tasks; range(1) 1 with references, 0 without.
std::string fileOf(const benchmark::State& state) {
  return files().of(state.range(0), state.range(1) != 0);
}

// What any reader of the file pays at least: pugixml's parse with its default options (which
// decode the references too). Freeing the document is not timed, as it is not for opening.
void BM_WrittenBareParse(benchmark::State& state) {
  std::string path = fileOf(state);
  for (auto _ : state) {
    auto document = std::make_unique<pugi::xml_document>();
    benchmark::DoNotOptimize(document->load_file(path.c_str()));
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  counters(state, path);
}

// The checking layer over pugixml alone (reading the file, the checks, decoding references): the
// part of opening before the rows are built.
void BM_WrittenXmlChecks(benchmark::State& state) {
  std::string path = fileOf(state);
  for (auto _ : state) {
    std::string text(std::filesystem::file_size(path), '\0');
    std::ifstream(path, std::ios::binary)
        .read(text.data(), static_cast<std::streamsize>(text.size()));
    auto document = xml::parse(std::move(text));
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  counters(state, path);
}

void BM_WrittenOpen(benchmark::State& state) {
  std::string path = fileOf(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto world = emptyWorld();
    state.ResumeTiming();
    world->application()->FileOpen(path);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  counters(state, path);
}

// "SaveAs" of the opened file to another name.
void BM_WrittenSaveAs(benchmark::State& state) {
  std::string path = fileOf(state);
  auto world = emptyWorld();
  world->application()->FileOpen(path);
  Ref<Project> project = world->application()->ActiveProject();
  for (auto _ : state) project->SaveAs(files().saved(), Variant(), Variant());
  counters(state, path);
}

// One fresh process that only parses the file with pugixml, only opens it, or opens it and saves
// it (bench/written_memory.cpp): its peak resident memory beyond what it held before reading the
// file, and the seconds of the operation alone (not the process's start or exit).
struct ProcessRun {
  double peakBytes = 0;
  double seconds = 0;
};

std::optional<ProcessRun> runOf(const char* what, const std::string& path) {
  std::string command = std::string(MARLOWICK_WRITTEN_MEMORY) + " " + what + " '" + path + "' '" +
                        files().saved() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ProcessRun run;
  if (!pipe || std::fscanf(pipe.get(), "%lf %lf", &run.peakBytes, &run.seconds) != 2 ||
      run.peakBytes <= 0 || run.seconds <= 0) {
    return std::nullopt;
  }
  return run;
}

// Of several runs: the fastest, and the lowest peak.
struct Fastest {
  double seconds = 0, peakBytes = 0;
  bool failed = false;
  void add(const std::optional<ProcessRun>& run) {
    if (!run) {
      failed = true;
      return;
    }
    seconds = seconds == 0 ? run->seconds : std::min(seconds, run->seconds);
    peakBytes = peakBytes == 0 ? run->peakBytes : std::min(peakBytes, run->peakBytes);
  }
};

// The whole process, as a user's process meets the file: each run starts with a heap that has
// never held it, so every page the operation touches is a fresh one, as it is for the first open
// in a host. Runs in one process reuse what the heap kept of the runs before (or not, as the
// allocator happened to give it back), which times the allocator more than the reading. range(2)
// fresh processes that parse, as many that open and as many that open and save, taking turns;
// the figures are the fastest of them, and "SaveAs" is the fastest open and save less the
// fastest open.
void BM_WrittenProcess(benchmark::State& state) {
  std::string path = fileOf(state);
  Fastest parse, open, save;
  for (auto _ : state) {
    for (int64_t run = 0; run < state.range(2); ++run) {
      parse.add(runOf("parse", path));
      open.add(runOf("open", path));
      save.add(runOf("save", path));
    }
  }
  if (parse.failed || open.failed || save.failed) state.SkipWithError("a measuring run failed");
  sizeCounters(state, path);
  const double file = state.counters["file_bytes"];
  state.counters["parse_seconds"] = parse.seconds;
  state.counters["open_seconds"] = open.seconds;
  state.counters["save_seconds"] = save.seconds;
  state.counters["open_time_per_parse"] = open.seconds / parse.seconds;
  state.counters["save_time_per_open"] = (save.seconds - open.seconds) / open.seconds;
  state.counters["parse_peak_bytes"] = parse.peakBytes;
  state.counters["open_peak_bytes"] = open.peakBytes;
  state.counters["save_peak_bytes"] = save.peakBytes;
  state.counters["parse_per_file"] = parse.peakBytes / file;
  state.counters["open_per_file"] = open.peakBytes / file;
  state.counters["save_per_file"] = save.peakBytes / file;
  state.counters["open_per_parse"] = open.peakBytes / parse.peakBytes;
  state.counters["save_per_parse"] = save.peakBytes / parse.peakBytes;
}

// A run of half a second or more is disturbed by whatever else the machine does, and only ever
// upwards: each figure is the fastest of several runs of one pass (the "min" aggregate, which
// bench/report.py reads in place of the runs), so that the ratios compare undisturbed passes.
double fastest(const std::vector<double>& runs) {
  return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}
void repeated(benchmark::internal::Benchmark* b, int repetitions) {
  b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->ComputeStatistics("min", fastest)
      ->ReportAggregatesOnly(true);
}

// Each size with references, 50,000 tasks also without; fewer runs of the largest file.
void sizes(benchmark::internal::Benchmark* b) {
  repeated(b, 3);
  for (int64_t n : {5000, 25000, 50000}) b->Args({n, 1});
  b->Args({50000, 0});
}
void largest(benchmark::internal::Benchmark* b) {
  repeated(b, 2);
  b->Args({200000, 1});
}

BENCHMARK(BM_WrittenBareParse)->Apply(sizes);
BENCHMARK(BM_WrittenBareParse)->Apply(largest);
BENCHMARK(BM_WrittenXmlChecks)->Apply(sizes);
BENCHMARK(BM_WrittenXmlChecks)->Apply(largest);
BENCHMARK(BM_WrittenOpen)->Apply(sizes);
BENCHMARK(BM_WrittenOpen)->Apply(largest);
BENCHMARK(BM_WrittenSaveAs)->Apply(sizes);
BENCHMARK(BM_WrittenSaveAs)->Apply(largest);
// (tasks, references, runs): fewer runs of the largest file.
BENCHMARK(BM_WrittenProcess)
    ->Args({5000, 1, 7})
    ->Args({25000, 1, 7})
    ->Args({50000, 1, 7})
    ->Args({50000, 0, 5})
    ->Args({200000, 1, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marlowick::sim
