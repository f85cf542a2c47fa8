/*
 * Converts values between JSON and Variant by way of the shared codec, always in its world scope,
 * and rethrows a decoding error with the value's place in front.
 */
#include "sim/formats/world_json_values.hpp"

#include <stdexcept>

#include "input/value_codec.hpp"

namespace marlowick::sim {

Variant variantFromJson(const nlohmann::json& value, const std::string& where) {
  try {
    return input::decodeValue(value, input::ValueScope::World);
  } catch (const input::ValueError& e) {
    throw std::invalid_argument(where + ": " + e.what());
  }
}

nlohmann::json variantToJson(const Variant& value) {
  return nlohmann::json(input::encodeValue(value, input::ValueScope::World));
}

}  // namespace marlowick::sim
