// Opening and saving project XML files as people write them (bench/written_schedule.hpp) in the
// simulated application, at 5,000 to 200,000 tasks: against a bare pugixml parse of the same
// file, and against the same file without references. Opening should take at most twice the
// bare parse, saving at most 1.5 times the opening, and both grow linearly. Peak memory is
// measured in processes of its own (bench/written_memory.cpp), against pugixml's own document.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The peak of one process that only parses the file with pugixml, only opens it, or opens it and
// saves it: its peak resident memory beyond what it held before reading the file.
double peakOf(const char* what, const std::string& path) {
  std::string command = std::string(MARLOWICK_WRITTEN_MEMORY) + " " + what + " '" + path + "' '" +
                        files().saved() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  double bytes = 0;
  if (!pipe || std::fscanf(pipe.get(), "%lf", &bytes) != 1) return 0;
  return bytes;
}

void BM_WrittenPeakMemory(benchmark::State& state) {
  std::string path = fileOf(state);
  double parse = 0, open = 0, save = 0;
  for (auto _ : state) {
    parse = peakOf("parse", path);
    open = peakOf("open", path);
    save = peakOf("save", path);
  }
  if (parse <= 0 || open <= 0 || save <= 0) state.SkipWithError("a measuring run failed");
  sizeCounters(state, path);
  const double file = state.counters["file_bytes"];
  state.counters["parse_peak_bytes"] = parse;
  state.counters["open_peak_bytes"] = open;
  state.counters["save_peak_bytes"] = save;
  state.counters["parse_per_file"] = parse / file;
  state.counters["open_per_file"] = open / file;
  state.counters["save_per_file"] = save / file;
  state.counters["open_per_parse"] = open / parse;
  state.counters["save_per_parse"] = save / parse;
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
  repeated(b, 5);
  for (int64_t n : {5000, 25000, 50000}) b->Args({n, 1});
  b->Args({50000, 0});
}
void largest(benchmark::internal::Benchmark* b) {
  repeated(b, 3);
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
BENCHMARK(BM_WrittenPeakMemory)
    ->Args({50000, 1})
    ->Args({200000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marlowick::sim
