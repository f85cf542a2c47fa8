#include "input/json_text.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace marlowick::input {
namespace {

using nlohmann::json;

// nlohmann's message without its "[json.exception.parse_error.101] " prefix and without the
// position it names ("parse error at line 1, column 12: "): JsonError names the position.
std::string withoutPrefix(const std::string& what) {
  std::string text = what;
  if (size_t end = text.find("] ");
      text.rfind("[json.exception", 0) == 0 && end != std::string::npos) {
    text.erase(0, end + 2);
  }
  if (text.rfind("parse error", 0) == 0) {
    if (size_t colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
  }
  return text;
}

struct Place {
  int line;
  int column;
};

// The line and column of the character at a byte offset (one past the last at the end).
Place locate(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  int line = 1, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;  // not a UTF-8 continuation byte
    }
  }
  return {line, column};
}

// Builds the value as nlohmann's own parser does, refusing to open a level beyond the limit.
// Containers on the stack stay put: while a child is open nothing is added to its parent.
class BoundedBuilder {
 public:
  explicit BoundedBuilder(json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(json::number_integer_t value) { return put(value); }
  bool number_unsigned(json::number_unsigned_t value) { return put(value); }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    // nlohmann reads an integer beyond 64 bits as a double, which would lose its digits.
    if (text.find_first_of(".eE") == std::string::npos) {
      return refuse("the number " + text + " does not fit in 64 bits; write it with a decimal " +
                    "point (" + text + ".0) for a Double");
    }
    return put(value);
  }
  bool string(json::string_t& value) { return put(std::move(value)); }
  bool binary(json::binary_t&) { return refuse("binary values are no JSON text"); }
  bool start_object(size_t) { return open(json::object()); }
  bool key(json::string_t& key) {
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  // position: the bytes read, up to the character where the parser stopped, or one past the end
  // of the input.
  bool parse_error(size_t position, const std::string&, const json::exception& e) {
    if (error_.empty()) errorOffset_ = position - std::min<size_t>(position, 1);
    return refuse("invalid JSON: " + withoutPrefix(e.what()));
  }

  const std::string& error() const { return error_; }
  // Where the parser met a syntax error; none for a refusal of the builder's own.
  std::optional<size_t> errorOffset() const { return errorOffset_; }

 private:
  json* slot() {
    if (open_.empty()) return &root_;
    json& parent = *open_.back();
    if (parent.is_array()) return &parent.emplace_back();
    return &parent[key_];
  }
  bool put(json value) {
    *slot() = std::move(value);
    return true;
  }
  bool open(json container) {
    if (open_.size() >= kMaxJsonDepth) {
      return refuse("the JSON nests deeper than " + std::to_string(kMaxJsonDepth) +
                    " levels of arrays and objects");
    }
    json* s = slot();
    *s = std::move(container);
    open_.push_back(s);
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  bool refuse(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  json& root_;
  std::vector<json*> open_;
  std::string key_;
  std::string error_;
  std::optional<size_t> errorOffset_;
};

}  // namespace

JsonError::JsonError(std::string reason, std::optional<int> line, std::optional<int> column)
    : std::runtime_error(line ? "line " + std::to_string(*line) + ", column " +
                                    std::to_string(column.value_or(1)) + ": " + reason
                              : reason),
      reason_(std::move(reason)),
      line_(line),
      column_(column) {}

json parseJson(std::string_view text) {
  json result;
  BoundedBuilder builder(result);
  if (!json::sax_parse(text, &builder) || !builder.error().empty()) {
    const std::string reason = builder.error().empty() ? "invalid JSON" : builder.error();
    if (std::optional<size_t> offset = builder.errorOffset()) {
      const Place place = locate(text, *offset);
      throw JsonError(reason, place.line, place.column);
    }
    throw JsonError(reason, std::nullopt, std::nullopt);
  }
  return result;
}

}  // namespace marlowick::input
