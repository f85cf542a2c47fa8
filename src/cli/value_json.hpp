#pragma once
// The value encoding of the command-line host: a Variant as JSON and back (docs/value-encoding.md).
//
//   Empty null        String "text"       Boolean true / false
//   {"Integer": n}    {"Long": n}         {"Double": x}       {"Date": "2025-01-06T08:00:00"}
//   {"Nothing": null} {"Dictionary": [[key, value], ...]}     {"Collection": [...]}
//   {"Array": [...], "lbound": 0}         {"Object": "Task"} (output only)
//
// On input a bare JSON number written as an integer is a Long (it must fit in 32 bits); any other
// bare number is a Double.
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "common/variant.hpp"

namespace marlowick::cli {

// Output JSON keeps the order in which keys are written ("Array" before "lbound").
using OrderedJson = nlohmann::ordered_json;

// A JSON value that stands for no Variant. The message names the offending place within the
// value ("Dictionary entry 2: the key must be a string").
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

OrderedJson encodeValue(const Variant& value);
Variant decodeValue(const nlohmann::json& json);

}  // namespace marlowick::cli
