#include "input/json_text.hpp"

#include <string>
#include <utility>
#include <vector>

namespace marlowick::input {
namespace {

using nlohmann::json;

// nlohmann's message without its "[json.exception.parse_error.101] " prefix.
std::string withoutPrefix(const std::string& text) {
  const size_t end = text.find("] ");
  if (text.rfind("[json.exception", 0) == 0 && end != std::string::npos) {
    return text.substr(end + 2);
  }
  return text;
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
  bool parse_error(size_t, const std::string&, const json::exception& e) {
    return refuse("invalid JSON: " + withoutPrefix(e.what()));
  }

  const std::string& error() const { return error_; }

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
};

}  // namespace

json parseJson(std::string_view text) {
  json result;
  BoundedBuilder builder(result);
  if (!json::sax_parse(text, &builder) || !builder.error().empty()) {
    throw JsonError(builder.error().empty() ? "invalid JSON" : builder.error());
  }
  return result;
}

}  // namespace marlowick::input
