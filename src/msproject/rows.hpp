#pragma once
// The rows of a task or resource collection as every walk takes them. A blank row (an empty line
// of the schedule) is Nothing in the collection: it keeps its place, and with it the IDs of the
// rows below it, but has nothing to read, so a walk passes over it instead of failing on it.
#include <vector>

#include "msproject/automation.hpp"

namespace marlowick {

// Each row that is not blank, in collection order; one call to the collection, as a plain walk.
std::vector<Ref<Task>> nonBlankRows(const Ref<Tasks>& tasks);
std::vector<Ref<Resource>> nonBlankRows(const Ref<Resources>& resources);

}  // namespace marlowick
