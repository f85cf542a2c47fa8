#pragma once
// Values in the world format: a JSON string, number, true/false or null stands for itself (an
// integral number is a Long, any other a Double); {"Integer": n}, {"Long": n}, {"Double": x},
// {"Date": "2025-01-06T08:00:00"} and {"String": "..."} say the type where it matters.
#include <string>

#include <nlohmann/json.hpp>

#include "common/variant.hpp"

namespace marlowick::sim {

// Throws std::invalid_argument naming the place for a value that is none of the above.
Variant variantFromJson(const nlohmann::json& value, const std::string& where);
// Objects and arrays, which the world cannot hold, are written as null.
nlohmann::json variantToJson(const Variant& value);

}  // namespace marlowick::sim
