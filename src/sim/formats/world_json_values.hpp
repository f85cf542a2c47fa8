#pragma once
// Values in the world format (property values, lags, work, delay, units): the value codec of
// input/value_codec.hpp in its world scope, which holds no objects or arrays.
#include <string>

#include <nlohmann/json.hpp>

#include "common/variant.hpp"

namespace marlowick::sim {

// Throws std::invalid_argument naming the place ("projects[0].properties[1].value: ...").
Variant variantFromJson(const nlohmann::json& value, const std::string& where);
nlohmann::json variantToJson(const Variant& value);

}  // namespace marlowick::sim
