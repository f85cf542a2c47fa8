#include "cli/suggest.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "common/text.hpp"
#include "integration/dispatch.hpp"

namespace marlowick::cli {
namespace {

// Names longer than this are no typing slip; they are not compared (the cost is quadratic).
constexpr size_t kLongestCompared = 64;

// Edits (insert, delete, replace, swap two neighbours) from a to b: a swap is the commonest slip.
size_t editDistance(const std::string& a, const std::string& b) {
  // Three rows of the table: for a's prefixes of length i - 2, i - 1 and i.
  std::vector<size_t> before(b.size() + 1), above(b.size() + 1), row(b.size() + 1);
  std::iota(above.begin(), above.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = a[i - 1] == b[j - 1];
      row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, above);
    std::swap(above, row);
  }
  return above[b.size()];
}

// How many edits still count as a slip: one in a short name, up to three in a long one.
size_t allowedEdits(size_t length) { return std::clamp<size_t>(length / 3, 1, 3); }

}  // namespace

std::optional<std::string_view> nearestName(std::string_view name,
                                            const std::vector<std::string_view>& candidates) {
  if (name.empty() || name.size() > kLongestCompared) return std::nullopt;
  const std::string wanted = upper(name);
  std::optional<std::string_view> best;
  size_t bestDistance = allowedEdits(wanted.size()) + 1;
  for (std::string_view candidate : candidates) {
    const size_t distance = editDistance(wanted, upper(candidate));
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::optional<std::string_view> nearestOperation(std::string_view name) {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all{"Create", "Release"};
    for (const Member& member : members()) all.push_back(member.name);
    return all;
  }();
  return nearestName(withoutMemberPrefix(name), names);
}

}  // namespace marlowick::cli
