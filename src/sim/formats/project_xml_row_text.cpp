// Rows made text as pugixml prints them with a tab indent and format_default: the same walk
// (a text child written right after the tag before it, and the line feed and indent of whatever
// follows it left out), the same escapes.
#include "sim/formats/project_xml_row_text.hpp"

#include <algorithm>
#include <array>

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

void appendEscaped(std::string& out, const char* text, unsigned char where) {
  for (;;) {
    const char* run = text;
    while (!(kEscaped[static_cast<unsigned char>(*text)] & where)) ++text;
    out.append(run, static_cast<size_t>(text - run));
    const auto c = static_cast<unsigned char>(*text);
    if (c == 0) return;
    ++text;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += "&#";
        out += static_cast<char>('0' + c / 10);
        out += static_cast<char>('0' + c % 10);
        out += ';';
    }
  }
}

const std::string* patchOf(const TextPatches* patches, pugi::xml_node node) {
  if (!patches) return nullptr;
  auto found = std::find_if(patches->begin(), patches->end(),
                            [&](const auto& patch) { return patch.first == node; });
  return found == patches->end() ? nullptr : &found->second;
}

// The start tag and its attributes; false for an element pugixml would write otherwise.
bool appendStart(std::string& out, pugi::xml_node element) {
  const char* name = element.name();
  if (!*name) return false;
  out += '<';
  out += name;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    if (!*a.name()) return false;
    out += ' ';
    out += a.name();
    out += "=\"";
    appendEscaped(out, a.value(), kInAttribute);
    out += '"';
  }
  return true;
}

void appendEnd(std::string& out, pugi::xml_node element) {
  out += "</";
  out += element.name();
  out += '>';
}

}  // namespace

bool appendRowText(pugi::xml_node root, unsigned depth, std::string& out,
                   const TextPatches* patches) {
  const size_t start = out.size();
  auto refuse = [&] {
    out.resize(start);
    return false;
  };
  // Whether the next tag starts on a line of its own, indented.
  bool newline = false, indent = true;
  auto lineFor = [&](unsigned level) {
    if (newline) out += '\n';
    if (indent) out.append(level, '\t');
  };
  pugi::xml_node node = root;
  do {
    if (node.type() == pugi::node_pcdata) {
      appendEscaped(out, node.value(), kInText);
      newline = indent = false;
    } else if (node.type() == pugi::node_element) {
      lineFor(depth);
      newline = indent = true;
      if (!appendStart(out, node)) return refuse();
      // A text parsed into the element itself (pugi::parse_embed_pcdata) comes right after the
      // start tag; given a new text, the element holds that alone, and nothing when it is empty.
      const char* value = node.value();
      if (const std::string* text = patchOf(patches, node)) {
        if (*value && text->empty()) {
          out += " />";
        } else {
          out += '>';
          appendEscaped(out, text->c_str(), kInText);
          appendEnd(out, node);
        }
      } else if (*value) {
        out += '>';
        appendEscaped(out, value, kInText);
        if (!node.first_child()) {
          appendEnd(out, node);
        } else {
          newline = indent = false;
          node = node.first_child();
          ++depth;
          continue;
        }
      } else if (node.first_child()) {
        out += '>';
        node = node.first_child();
        ++depth;
        continue;
      } else {
        out += " />";
      }
    } else {
      return refuse();
    }
    while (node != root) {
      if (pugi::xml_node next = node.next_sibling()) {
        node = next;
        break;
      }
      node = node.parent();
      --depth;
      lineFor(depth);
      appendEnd(out, node);
      newline = indent = true;
    }
  } while (node != root);
  if (newline) out += '\n';
  return true;
}

}  // namespace marlowick::sim::xmlwrite
