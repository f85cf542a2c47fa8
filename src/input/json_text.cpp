#include "input/json_text.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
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

// Reads the text for nlohmann's parser and keeps the place just past the last character read
// where the builder sees it: that is where the parser stands as it hands on a bracket.
class TrackedIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedIterator(const char* at, const char** read) : at_(at), read_(read) {}
  reference operator*() const { return *at_; }
  TrackedIterator& operator++() {
    *read_ = ++at_;
    return *this;
  }
  bool operator==(const TrackedIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** read_;
};

// Builds the value as nlohmann's own parser does, refusing to open a level beyond the limit.
// Containers on the stack stay put: while a child is open nothing is added to its parent. It may
// leave the lists it is told to in the text (checked as they are read, nothing built), or hand
// each element of a top-level array on as it is complete instead of keeping it.
class BoundedBuilder {
 public:
  explicit BoundedBuilder(json& root) : root_(root) {}

  // read: just past the last character the parser has read.
  void leaveLists(const std::function<bool(const JsonPlace&)>& leave,
                  std::vector<std::string_view>& lists, const char* const& read) {
    leave_ = &leave;
    lists_ = &lists;
    read_ = &read;
  }
  void handOnElements(const std::function<void(json&)>& each) { each_ = &each; }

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
  // An element of the top-level array that is handed on goes to element_ instead.
  bool handsOn() const { return each_ && open_.size() == 1 && open_.front()->is_array(); }
  json* slot() {
    if (open_.empty()) return &root_;
    if (handsOn()) return &element_;
    json& parent = *open_.back();
    if (parent.is_array()) return &parent.emplace_back();
    return &parent[key_];
  }
  bool put(json value) {
    if (skipped_ > 0) return true;
    bool element = handsOn();
    *slot() = std::move(value);
    if (element) handOn();
    return true;
  }
  bool open(json container) {
    if (open_.size() + skipped_ >= kMaxJsonDepth) {
      return refuse("the JSON nests deeper than " + std::to_string(kMaxJsonDepth) +
                    " levels of arrays and objects");
    }
    if (skipped_ > 0) {
      ++skipped_;
      return true;
    }
    std::optional<std::string> step;  // from the parent to this container
    if (!open_.empty() && !open_.back()->is_array()) step = key_;
    if (container.is_array() && leaves(step)) {
      // The list's place in lists_ once it is closed, which no other list is before.
      *slot() = json::binary(json::binary_t::container_type(), lists_->size());
      listStart_ = *read_ - 1;
      skipped_ = 1;
      return true;
    }
    json* s = slot();
    *s = std::move(container);
    if (leave_ && !open_.empty()) steps_.push_back(std::move(step));
    open_.push_back(s);
    return true;
  }
  bool close() {
    if (skipped_ > 0) {
      if (--skipped_ == 0) lists_->emplace_back(listStart_, *read_ - listStart_);
      return true;
    }
    if (leave_ && open_.size() > 1) steps_.pop_back();
    open_.pop_back();
    if (handsOn()) handOn();
    return true;
  }
  // Whether the array opened now, with the step to it from its parent, is left in the text.
  bool leaves(const std::optional<std::string>& step) const {
    if (!leave_) return false;
    JsonPlace place;
    for (const auto& s : steps_)
      place.push_back(s ? std::optional<std::string_view>(*s) : std::nullopt);
    if (!open_.empty())
      place.push_back(step ? std::optional<std::string_view>(*step) : std::nullopt);
    return (*leave_)(place);
  }
  void handOn() {
    (*each_)(element_);
    element_ = nullptr;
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
  // Leaving lists: the steps to each open container but the top, the depth within the list being
  // left (0 outside one) and where it starts.
  const std::function<bool(const JsonPlace&)>* leave_ = nullptr;
  std::vector<std::string_view>* lists_ = nullptr;
  const char* const* read_ = nullptr;
  std::vector<std::optional<std::string>> steps_;
  size_t skipped_ = 0;
  const char* listStart_ = nullptr;
  // Handing elements on.
  const std::function<void(json&)>* each_ = nullptr;
  json element_;
};

// The parse's outcome raised as parseJson raises it.
void raiseFailure(std::string_view text, const BoundedBuilder& builder) {
  const std::string reason = builder.error().empty() ? "invalid JSON" : builder.error();
  if (std::optional<size_t> offset = builder.errorOffset()) {
    const Place place = locate(text, *offset);
    throw JsonError(reason, place.line, place.column);
  }
  throw JsonError(reason, std::nullopt, std::nullopt);
}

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
  if (!json::sax_parse(text, &builder) || !builder.error().empty()) raiseFailure(text, builder);
  return result;
}

JsonLeavingLists parseJsonLeavingLists(std::string_view text,
                                       const std::function<bool(const JsonPlace&)>& leave) {
  JsonLeavingLists result;
  BoundedBuilder builder(result.value);
  const char* read = text.data();
  builder.leaveLists(leave, result.lists, read);
  const TrackedIterator begin(text.data(), &read), end(text.data() + text.size(), &read);
  if (!json::sax_parse(begin, end, &builder) || !builder.error().empty()) {
    raiseFailure(text, builder);
  }
  return result;
}

std::optional<std::string_view> listIn(const json& value,
                                       const std::vector<std::string_view>& lists) {
  if (!value.is_binary() || !value.get_binary().has_subtype()) return std::nullopt;
  const auto index = value.get_binary().subtype();
  if (index >= lists.size()) return std::nullopt;
  return lists[static_cast<size_t>(index)];
}

void eachElement(std::string_view list, const std::function<void(json&)>& each) {
  json top;
  BoundedBuilder builder(top);
  builder.handOnElements(each);
  if (!json::sax_parse(list, &builder) || !builder.error().empty()) raiseFailure(list, builder);
}

}  // namespace marlowick::input
