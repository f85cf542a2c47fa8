#pragma once
// JSON text from users (scripts, worlds, lines on standard input) parsed with a bound on nesting,
// so that no walk, copy or dump of the result can exhaust the stack.
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace marlowick::input {

// Arrays and objects nest at most this deep; a real script or world needs fewer than 15 levels.
inline constexpr size_t kMaxJsonDepth = 100;

// Text that is no JSON, nests deeper than kMaxJsonDepth, or writes an integer beyond 64 bits.
// The message is a sentence without the file or call it came from.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The JSON value of the whole text. The parse stops at the first level too deep, so the deep
// part is never built.
nlohmann::json parseJson(std::string_view text);

}  // namespace marlowick::input
