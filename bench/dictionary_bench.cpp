// Dictionary add, lookup and remove-while-walking over n entries: each should grow linearly in n.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/dictionary.hpp"

namespace marlowick {
namespace {

// Keys shaped like revision names, made once per size.
const std::vector<std::string>& keysOf(int64_t n) {
  // One list is kept for the process and rebuilt in place when another size is asked for, so the
  // returned reference holds the keys of size n only until the next call with a different n.
  static std::vector<std::string> keys;
  if (static_cast<int64_t>(keys.size()) != n) {
    keys.clear();
    keys.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) keys.push_back("REV-" + std::to_string(i));
  }
  return keys;
}

// Values count up from 0 in the order of the keys.
void fill(Dictionary& dict, const std::vector<std::string>& keys) {
  int32_t i = 0;
  for (const std::string& key : keys) dict.add(key, Variant(i++));
}

void BM_DictionaryAdd(benchmark::State& state) {
  const auto& keys = keysOf(state.range(0));
  for (auto _ : state) {
    Dictionary dict;
    fill(dict, keys);
    benchmark::DoNotOptimize(dict.count());
    // The dictionary's destructor runs at the end of the loop body, after timing has resumed, so
    // the entries are dropped here first.
    state.PauseTiming();  // the teardown is not what is measured
    dict.removeAll();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_DictionaryLookup(benchmark::State& state) {
  const auto& keys = keysOf(state.range(0));
  Dictionary dict;
  fill(dict, keys);
  for (auto _ : state) {
    // Every key is present, so each round makes two lookups per key: exists, then item.
    for (const std::string& key : keys) {
      if (dict.exists(key)) benchmark::DoNotOptimize(dict.item(key));
    }
  }
  state.SetComplexityN(state.range(0));
}

void BM_DictionaryRemoveWhileWalking(benchmark::State& state) {
  const auto& keys = keysOf(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Dictionary dict;
    fill(dict, keys);
    state.ResumeTiming();
    for (auto it = dict.begin(); it != dict.end();) {
      // The step past the entry comes before its removal, so the iterator never stands on a
      // removed entry. The key is copied because the entry holding it goes away.
      std::string key = (it++)->first;
      dict.remove(key);
    }
    benchmark::DoNotOptimize(dict.count());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_DictionaryAdd)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_DictionaryLookup)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_DictionaryRemoveWhileWalking)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace marlowick
