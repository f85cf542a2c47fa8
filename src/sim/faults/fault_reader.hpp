#pragma once
// The world's "faults": chosen automation calls that fail (docs/world-format.md).
#include <string>

#include <nlohmann/json.hpp>

#include "sim/faults/call_counter.hpp"

namespace marlowick::sim {

// Arms every fault of the list; throws std::invalid_argument naming the place of a bad one.
void readFaults(CallCounter& counter, const nlohmann::json& faults, const std::string& where);

}  // namespace marlowick::sim
