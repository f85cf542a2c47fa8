#pragma once
// JSON text from users (scripts, worlds, lines on standard input) parsed with a bound on nesting,
// so that no walk, copy or dump of the result can exhaust the stack.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// The place of an array in a JSON value: the steps from the top to it, each the key of an object
// member or, for an element of an array, none.
using JsonPlace = std::vector<std::optional<std::string_view>>;

// A value whose large lists stay in the text: each stands in the value as a placeholder
// (listIn tells which), and eachElement reads its elements one at a time. The texts point into
// the text parsed, which must outlive them.
struct JsonLeavingLists {
  nlohmann::json value;
  std::vector<std::string_view> lists;  // the text of each list left, "[" to "]"
};

// The text parsed as parseJson parses it, with the same refusals at the same places, except that
// the arrays `leave` picks by their place are checked but not built.
JsonLeavingLists parseJsonLeavingLists(std::string_view text,
                                       const std::function<bool(const JsonPlace&)>& leave);
// The list a value stands for, when it is the placeholder of one of the lists.
std::optional<std::string_view> listIn(const nlohmann::json& value,
                                       const std::vector<std::string_view>& lists);
// Each element of a list left in the text, as parseJson gives it, in order. What `each` raises
// goes through.
void eachElement(std::string_view list, const std::function<void(nlohmann::json&)>& each);

}  // namespace marlowick::input
