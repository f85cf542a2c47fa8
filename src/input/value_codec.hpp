#pragma once
// Variants as JSON and back: one codec for the host's values (script arguments, call results) and
// for the values a world holds (property values, lags, work, units). docs/value-encoding.md and
// docs/world-format.md describe both.
//
//   Empty null        String "text"       Boolean true / false
//   {"Integer": n}    {"Long": n}         {"Double": x}       {"Date": "2025-01-06T08:00:00"}
//   {"String": "text"}                    {"Nothing": null}   {"Dictionary": [[key, value], ...]}
//   {"Collection": [...]}                 {"Array": [...], "lbound": 0}
//   {"Object": "Task"} (output only)
//
// On input, in both scopes, a bare JSON number written as an integer is a Long and must fit in
// 32 bits; any other bare number is a Double. A world holds no objects and no arrays.
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/variant.hpp"

namespace marlowick::input {

// Output JSON keeps the order in which keys are written ("Array" before "lbound").
using OrderedJson = nlohmann::ordered_json;

enum class ValueScope {
  // Every value. Output names every type but String, Boolean and Empty ({"Long": 5}), so a result
  // can be pasted into a later call as it stands.
  Host,
  // Plain values only: no Nothing, Dictionary, Collection or Array. Output is as short as reads
  // back the same: a Long is a bare number, as is a Double that is not integral.
  World,
};

// A JSON value that stands for no Variant (of the scope). The message names the offending place
// within the value ("Dictionary entry 2: the key must be a string").
class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

OrderedJson encodeValue(const Variant& value, ValueScope scope = ValueScope::Host);
Variant decodeValue(const nlohmann::json& json, ValueScope scope = ValueScope::Host);

}  // namespace marlowick::input
