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
#include "statistics.hpp"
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

// Of several runs: every time in order, the fastest, and the lowest peak.
struct Runs {
  std::vector<double> seconds;
  double peakBytes = 0;
  bool failed = false;
  void add(const std::optional<ProcessRun>& run) {
    if (!run) {
      failed = true;
      return;
    }
    seconds.push_back(run->seconds);
    peakBytes = peakBytes == 0 ? run->peakBytes : std::min(peakBytes, run->peakBytes);
  }
  double fastest() const { return *std::min_element(seconds.begin(), seconds.end()); }
};

// f(a[i], b[i]) for each pair of runs made one right after the other.
template <typename F>
std::vector<double> pairedRatios(const Runs& a, const Runs& b, F f) {
  std::vector<double> ratios;
  for (size_t i = 0; i < a.seconds.size() && i < b.seconds.size(); ++i) {
    ratios.push_back(f(a.seconds[i], b.seconds[i]));
  }
  return ratios;
}
template <typename F>
double pairedMedian(const Runs& a, const Runs& b, F f) {
  return bench::median(pairedRatios(a, b, f));
}

// The whole process, as a user's process meets the file: each run starts with a heap that has
// never held it, so every page the operation touches is a fresh one, as it is for the first open
// in a host. Runs in one process reuse what the heap kept of the runs before (or not, as the
// allocator happened to give it back), which times the allocator more than the reading. range(2)
// rounds of three fresh processes, one right after the other: one parses, one opens, one opens
// and saves. A fresh process's time on this kind of machine swings by a quarter from one minute
// to the next (its pages are the machine's to find), and the three runs of a round meet the same
// minute: the ratios of the goals are the medians of the rounds' own ratios. The fastest run of
// each kind and their ratios are kept beside them.
void BM_WrittenProcess(benchmark::State& state) {
  std::string path = fileOf(state);
  Runs parse, open, save;
  for (auto _ : state) {
    for (int64_t run = 0; run < state.range(2); ++run) {
      parse.add(runOf("parse", path));
      open.add(runOf("open", path));
      save.add(runOf("save", path));
    }
  }
  if (parse.failed || open.failed || save.failed) {
    state.SkipWithError("a measuring run failed");
    return;
  }
  sizeCounters(state, path);
  const double file = state.counters["file_bytes"];
  state.counters["parse_seconds"] = parse.fastest();
  state.counters["open_seconds"] = open.fastest();
  state.counters["save_seconds"] = save.fastest();
  state.counters["open_time_per_parse"] =
      pairedMedian(open, parse, [](double o, double p) { return o / p; });
  state.counters["save_time_per_open"] =
      pairedMedian(save, open, [](double s, double o) { return (s - o) / o; });
  state.counters["fastest_open_per_parse"] = open.fastest() / parse.fastest();
  state.counters["fastest_save_per_open"] = (save.fastest() - open.fastest()) / open.fastest();
  state.counters["parse_peak_bytes"] = parse.peakBytes;
  state.counters["open_peak_bytes"] = open.peakBytes;
  state.counters["save_peak_bytes"] = save.peakBytes;
  state.counters["parse_per_file"] = parse.peakBytes / file;
  state.counters["open_per_file"] = open.peakBytes / file;
  state.counters["save_per_file"] = save.peakBytes / file;
  state.counters["open_per_parse"] = open.peakBytes / parse.peakBytes;
  state.counters["save_per_parse"] = save.peakBytes / parse.peakBytes;
}

// Doubling: fresh processes opening the file of range(0) tasks and that of range(1) tasks, and
// parsing both, in range(2) rounds, the smaller file first in one round and second in the next.
// The growth is the time per task of the larger against the smaller, the median of the rounds'
// own (at most 1 when doubling the file at most doubles the time), with the middle half of them
// (from the lower to the upper quartile), which shows how far the machine moves the rounds; the
// median and the fastest runs' figure for the bare parse too.
void BM_WrittenGrowth(benchmark::State& state) {
  const int64_t fewer = state.range(0), more = state.range(1);
  const std::string smallPath = files().of(fewer, true), largePath = files().of(more, true);
  Runs parseSmall, openSmall, parseLarge, openLarge;
  for (auto _ : state) {
    for (int64_t round = 0; round < state.range(2); ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (round % 2 == 0)) {
          parseSmall.add(runOf("parse", smallPath));
          openSmall.add(runOf("open", smallPath));
        } else {
          parseLarge.add(runOf("parse", largePath));
          openLarge.add(runOf("open", largePath));
        }
      }
    }
  }
  if (parseSmall.failed || openSmall.failed || parseLarge.failed || openLarge.failed) {
    state.SkipWithError("a measuring run failed");
    return;
  }
  const double factor = static_cast<double>(more) / static_cast<double>(fewer);
  auto perTask = [factor](double larger, double smaller) { return larger / smaller / factor; };
  state.counters["tasks"] = static_cast<double>(fewer);
  state.counters["larger_tasks"] = static_cast<double>(more);
  const std::vector<double> openGrowths = pairedRatios(openLarge, openSmall, perTask);
  state.counters["open_growth"] = bench::median(openGrowths);
  state.counters["open_growth_low"] = bench::quantile(openGrowths, 0.25);
  state.counters["open_growth_high"] = bench::quantile(openGrowths, 0.75);
  state.counters["parse_growth"] = pairedMedian(parseLarge, parseSmall, perTask);
  state.counters["fastest_open_growth"] = perTask(openLarge.fastest(), openSmall.fastest());
  state.counters["fastest_parse_growth"] = perTask(parseLarge.fastest(), parseSmall.fastest());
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
// (tasks, references, rounds): fewer rounds of the largest file.
BENCHMARK(BM_WrittenProcess)
    ->Args({5000, 1, 7})
    ->Args({25000, 1, 7})
    ->Args({50000, 1, 9})
    ->Args({50000, 0, 5})
    ->Args({200000, 1, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// (smaller tasks, larger tasks, rounds). One round's growth moves with the machine by a few
// hundredths, as much as a doubling can cost, and that of the largest file (its open some
// seconds long) by a tenth and more: the median of many rounds is the steady figure.
BENCHMARK(BM_WrittenGrowth)
    ->Args({25000, 50000, 21})
    ->Args({50000, 200000, 21})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marlowick::sim
