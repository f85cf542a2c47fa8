// The command-line host's encoding of a "PM_TASKS" answer against the component's own work for
// it, on the generated schedules of tests/support/export_queries.hpp. Each iteration times the
// query (MSProjGetTaskRef, as GetValue runs it), then writing its answer as the host writes it (the
// JSON text straight into a buffer), then the way it was written before (a JSON tree of the
// whole answer, then its text). The ratios are encoding time over the query's time; the goal is
// that writing an answer costs no more than building it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "diagnostics/error_state.hpp"
#include "input/value_codec.hpp"
#include "input/value_writer.hpp"
#include "support/export_queries.hpp"

namespace marlowick::bench {
namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double secondsOf(F&& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void encodeTaskRecords(benchmark::State& state) {
  attachedSchedule(static_cast<int>(state.range(0)));
  const std::vector<std::string> args = {"PM_TASKS"};
  double query = 0, stream = 0, tree = 0;
  size_t bytes = 0;
  std::string out;
  for (auto _ : state) {
    Ref<Collection> records;
    query += secondsOf([&] { records = MSProjGetTaskRef("ROOT", args, VbFalse); });
    const Variant answer{records};
    stream += secondsOf([&] {
      out.clear();
      input::writeValue(out, answer);
    });
    bytes = out.size();
    std::string dumped;
    tree += secondsOf([&] {
      dumped = input::encodeValue(answer).dump(-1, ' ', false,
                                               input::OrderedJson::error_handler_t::replace);
    });
    if (dumped != out) state.SkipWithError("the streamed answer differs from the tree's");
    benchmark::DoNotOptimize(dumped);
  }
  if (gErrNumber != 0) state.SkipWithError("the query failed");
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["query_ms"] = query / n * 1e3;
  state.counters["stream_ms"] = stream / n * 1e3;
  state.counters["tree_ms"] = tree / n * 1e3;
  state.counters["stream_ratio"] = stream / query;
  state.counters["tree_ratio"] = tree / query;
}

BENCHMARK(encodeTaskRecords)->Name("PM_TASKS answer")->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marlowick::bench
