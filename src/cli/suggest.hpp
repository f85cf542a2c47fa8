#pragma once
// "Did you mean ...?" for a name the user mistyped: the nearest of the known names by edit
// distance, letter case ignored, and only when it is close enough to be a slip of the fingers.
#include <optional>
#include <string_view>
#include <vector>

namespace marlowick::cli {

// The nearest candidate (the first of equally near ones), or nothing when none is close.
std::optional<std::string_view> nearestName(std::string_view name,
                                            const std::vector<std::string_view>& candidates);

// The nearest operation of the Integration object, or host word ("Create", "Release"). A name
// given with the "CADintegr2_" prefix is compared without it.
std::optional<std::string_view> nearestOperation(std::string_view name);

}  // namespace marlowick::cli
