// Rows made text as pugixml prints them with a tab indent and format_default: the same walk
// (a text child written right after the tag before it, and the line feed and indent of whatever
// follows it left out), the same escapes. The text goes through a buffer of its own, as
// pugixml's does, and is appended to the output in blocks.
#include "sim/formats/project_xml_row_text.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace marlowick::sim::xmlwrite {
namespace {

constexpr unsigned char kInText = 1, kInAttribute = 2;

// What is escaped where: control characters everywhere (tab, line feed and carriage return in
// attribute values only), & and < everywhere, > in text, " in attribute values. The end of the
// string stops every scan.
constexpr std::array<unsigned char, 256> kEscaped = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 32; ++c) {
    table[c] = kInAttribute;
    if (c != '\t' && c != '\n' && c != '\r') table[c] |= kInText;
  }
  table[0] = kInText | kInAttribute;
  table['&'] = table['<'] = kInText | kInAttribute;
  table['>'] = kInText;
  table['"'] = kInAttribute;
  return table;
}();

class Buffer {
 public:
  explicit Buffer(std::string& out) : out_(out) {}
  ~Buffer() { flush(); }
  void flush() {
    out_.append(data_, size_);
    size_ = 0;
  }
  void put(char c) {
    if (size_ == kSize) flush();
    data_[size_++] = c;
  }
  void put(const char* text, size_t n) {
    if (size_ + n > kSize) {
      flush();
      if (n > kSize / 2) return (void)out_.append(text, n);
    }
    std::memcpy(data_ + size_, text, n);
    size_ += n;
  }
  void put(std::string_view text) { put(text.data(), text.size()); }
  void tabs(unsigned n) {
    while (n--) put('\t');
  }
  void escaped(const char* text, unsigned char where) {
    for (;;) {
      const char* run = text;
      while (!(kEscaped[static_cast<unsigned char>(*text)] & where)) ++text;
      put(run, static_cast<size_t>(text - run));
      const auto c = static_cast<unsigned char>(*text);
      if (c == 0) return;
      ++text;
      switch (c) {
        case '&':
          put("&amp;");
          break;
        case '<':
          put("&lt;");
          break;
        case '>':
          put("&gt;");
          break;
        case '"':
          put("&quot;");
          break;
        default: {
          const char code[] = {'&', '#', static_cast<char>('0' + c / 10),
                               static_cast<char>('0' + c % 10), ';'};
          put(code, sizeof code);
        }
      }
    }
  }
  void end(const char* name, size_t n) {
    put("</");
    put(name, n);
    put('>');
  }

 private:
  static constexpr size_t kSize = 8192;
  std::string& out_;
  char data_[kSize];
  size_t size_ = 0;
};

const std::string* patchOf(const TextPatches* patches, pugi::xml_node node) {
  if (!patches) return nullptr;
  auto found = std::find_if(patches->begin(), patches->end(),
                            [&](const auto& patch) { return patch.first == node; });
  return found == patches->end() ? nullptr : &found->second;
}

// The start tag and its attributes, without its closing >; false for an element pugixml would
// write otherwise.
bool putStart(Buffer& out, pugi::xml_node element, const char* name, size_t n) {
  if (n == 0) return false;
  out.put('<');
  out.put(name, n);
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    const char* attribute = a.name();
    if (!*attribute) return false;
    out.put(' ');
    out.put(attribute, std::strlen(attribute));
    out.put("=\"");
    out.escaped(a.value(), kInAttribute);
    out.put('"');
  }
  return true;
}

// The walk, into a buffer; false where the row holds what only pugixml writes.
bool putRow(Buffer& out, pugi::xml_node root, unsigned depth, const TextPatches* patches) {
  // The names of the open elements, for their end tags.
  struct Open {
    const char* name;
    size_t size;
  };
  std::vector<Open> open;
  open.reserve(8);
  // Whether the next tag starts on a line of its own, indented.
  bool newline = false, indent = true;
  auto lineFor = [&](unsigned level) {
    if (newline) out.put('\n');
    if (indent) out.tabs(level);
  };
  pugi::xml_node node = root;
  do {
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_pcdata) {
      out.escaped(node.value(), kInText);
      newline = indent = false;
    } else if (type == pugi::node_element) {
      lineFor(depth);
      newline = indent = true;
      const char* name = node.name();
      const size_t n = std::strlen(name);
      if (!putStart(out, node, name, n)) return false;
      // A text parsed into the element itself (pugi::parse_embed_pcdata) comes right after the
      // start tag; given a new text, the element holds that alone, and nothing when it is empty.
      const char* value = node.value();
      pugi::xml_node child = node.first_child();
      if (const std::string* text = patches ? patchOf(patches, node) : nullptr) {
        if (*value && text->empty()) {
          out.put(" />");
        } else {
          out.put('>');
          out.escaped(text->c_str(), kInText);
          out.end(name, n);
        }
      } else if (*value || child) {
        out.put('>');
        if (*value) out.escaped(value, kInText);
        if (!child) {
          out.end(name, n);
        } else {
          if (*value) newline = indent = false;
          open.push_back({name, n});
          node = child;
          ++depth;
          continue;
        }
      } else {
        out.put(" />");
      }
    } else {
      return false;
    }
    while (node != root) {
      if (pugi::xml_node next = node.next_sibling()) {
        node = next;
        break;
      }
      node = node.parent();
      --depth;
      lineFor(depth);
      out.end(open.back().name, open.back().size);
      open.pop_back();
      newline = indent = true;
    }
  } while (node != root);
  if (newline) out.put('\n');
  return true;
}

}  // namespace

bool appendRowText(pugi::xml_node root, unsigned depth, std::string& out,
                   const TextPatches* patches) {
  const size_t start = out.size();
  bool done;
  {
    Buffer buffer(out);
    done = putRow(buffer, root, depth, patches && !patches->empty() ? patches : nullptr);
  }
  if (!done) out.resize(start);
  return done;
}

}  // namespace marlowick::sim::xmlwrite
