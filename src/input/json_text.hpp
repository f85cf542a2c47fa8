#pragma once
// JSON text from users (scripts, worlds, lines on standard input) parsed with a bound on nesting,
// so that no walk, copy or dump of the result can exhaust the stack.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace marlowick::input {

// Arrays and objects nest at most this deep; a real script or world needs fewer than 15 levels.
inline constexpr size_t kMaxJsonDepth = 100;

// Text that is no JSON, nests deeper than kMaxJsonDepth, or writes an integer beyond 64 bits.
// what() is "line L, column C: " and the reason where the parser names a place, else the reason
// alone; neither names the file or call the text came from.
class JsonError : public std::runtime_error {
 public:
  JsonError(std::string reason, std::optional<int> line, std::optional<int> column);
  const std::string& reason() const { return reason_; }
  std::optional<int> line() const { return line_; }
  std::optional<int> column() const { return column_; }  // in characters, from 1

 private:
  std::string reason_;
  std::optional<int> line_;
  std::optional<int> column_;
};

// The JSON value of the whole text. The parse stops at the first level too deep, so the deep
// part is never built.
nlohmann::json parseJson(std::string_view text);

}  // namespace marlowick::input
