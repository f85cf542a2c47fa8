#pragma once
// Figures the benchmarks take of their runs.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace marlowick::bench {

// The value that the share q of the values (0 to 1) lie at or below, taken between the two
// nearest values when it falls between them; 0 for none. Of q = 0.25 and 0.75, the middle half
// of the values lies between the two.
inline double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<size_t>(at);
  const double next = below + 1 < values.size() ? values[below + 1] : values[below];
  return values[below] + (at - static_cast<double>(below)) * (next - values[below]);
}

// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values) { return quantile(std::move(values), 0.5); }

}  // namespace marlowick::bench
