#pragma once
// One call's answer as text in the chosen format, written straight into a buffer.
//
//   typed, objects  {"call":3,"op":"GetValue","result":...,"error":{"number":0,"message":""}}
//   table           a list of records as aligned columns under a line naming the call; any
//                   other answer as objects writes it
//
// The typed line is byte for byte what the runner's JSON of the answer dumps to.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.hpp"
#include "common/variant.hpp"

namespace marlowick::cli {

// How a host call failed: the number and its text, the argument at fault (0: none) and what
// went wrong for people ("" when the text says it all).
struct HostFailure {
  int32_t number;
  std::string message;
  int32_t argument = 0;
  std::string detail{};
};

// What one call gave back, and what it left in the error state.
struct Answer {
  int call = 0;
  std::string_view op;
  Variant result;
  std::optional<HostFailure> failed;
  int32_t errorNumber = 0;
  std::string errorMessage;
  std::string errorDetail;              // which value the application refused, when known
  std::vector<std::string> passedOver;  // what a command passed over (warned of, not written)
};

void writeAnswer(std::string& out, const Answer& answer, Format format);
// {"number":N,"message":"...","argument":A,"detail":"..."}, the last two when known.
void writeFailure(std::string& out, const HostFailure& failure);

}  // namespace marlowick::cli
