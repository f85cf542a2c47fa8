#include "sim/formats/xml_document.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

#include "common/text.hpp"
#include "common/utf8.hpp"

namespace marlowick::sim::xml {
namespace {

// pugixml decodes no references with these: we decode them, refusing what XML does not allow,
// which pugixml would keep as written (an unknown entity) or cut the text at (&#0;). Where every
// reference is one XML allows, in character data, pugixml decodes them as it parses
// (referencesInCharacterData). An element's first character data is kept in the element (half
// the nodes of a project document).
constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol |
                              pugi::parse_declaration | pugi::parse_doctype | pugi::parse_comments |
                              pugi::parse_pi | pugi::parse_ws_pcdata_single |
                              pugi::parse_embed_pcdata;

}  // namespace

int lineOf(std::string_view text, pugi::xml_node node);

namespace {

int lineAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

[[noreturn]] void fail(int line, const std::string& reason) {
  throw ParseError("line " + std::to_string(line) + ": " + reason);
}

bool allowedCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string hex(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % 16]);
    value /= 16;
  } while (value);
  while (out.size() < 4) out.insert(out.begin(), '0');
  return out;
}

// UTF-16 of either byte order, after its byte-order mark, as UTF-8.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2) fail(1, "the document is not valid UTF-16: an odd number of bytes");
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](size_t i) {
    auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  for (size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      fail(lineAt(out, out.size()), "the document is not valid UTF-16: a lone surrogate");
    }
    encodeUtf8(c, out);
  }
  return out;
}

// What one pass over the text finds, each nonzero when it does: a control character other than
// tab, line feed and carriage return (control), a byte above 0x7F (high), and markup other than
// elements ("<!" or "<?": a comment, CDATA, a document type, a processing instruction) besides
// the XML declaration the text starts with (markup).
struct Bytes {
  unsigned char control = 0, high = 0, markup = 0;
};

Bytes scanBytes(std::string_view text) {
  using Vector = unsigned char __attribute__((vector_size(16)));
  Vector controls{}, highs{}, markups{};
  const bool declaration = text.starts_with("<?xml");
  size_t i = 0;
  // Each block is compared with the block one byte on as well, so it stops a byte short.
  for (; i + 17 <= text.size(); i += 16) {
    Vector b, next;
    std::memcpy(&b, text.data() + i, 16);
    std::memcpy(&next, text.data() + i + 1, 16);
    // Each comparison gives 0xFF where it holds.
    controls |= (Vector)((b < 0x20) & (b != '\t') & (b != '\n') & (b != '\r'));
    highs |= b;
    Vector markup = (Vector)((b == '<') & ((next == '!') | (next == '?')));
    if (i == 0 && declaration) markup[0] = 0;
    markups |= markup;
  }
  Bytes out;
  for (int k = 0; k < 16; ++k) {
    out.control |= controls[k];
    out.high |= highs[k];
    out.markup |= markups[k];
  }
  for (; i < text.size(); ++i) {
    auto u = static_cast<unsigned char>(text[i]);
    out.control |= u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    out.high |= u;
    out.markup |= (i > 0 || !declaration) && u == '<' && i + 1 < text.size() &&
                  (text[i + 1] == '!' || text[i + 1] == '?');
  }
  return out;
}

// UTF-8 without its byte-order mark; UTF-16 with one, converted. No control character XML 1.0
// cannot carry may appear anywhere in a document, not even in a comment. Gives whether the
// document holds markup other than elements after its declaration.
bool toCheckedUtf8(std::string& text, bool& utf16) {
  utf16 = false;
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    text = fromUtf16(std::string_view(text).substr(2), text[0] == '\xFE');
    utf16 = true;
  } else if (text.starts_with("\xEF\xBB\xBF")) {
    text.erase(0, 3);
  }
  // One pass without branches over the whole text (it may be hundreds of megabytes), sixteen
  // bytes at a time where the compiler has vectors; the place of a fault is looked for only when
  // there is one.
  static constexpr auto kControl = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = c != '\t' && c != '\n' && c != '\r';
    return table;
  }();
  const Bytes found = scanBytes(text);
  if (found.control) {
    for (size_t i = 0; i < text.size(); ++i) {
      auto c = static_cast<unsigned char>(text[i]);
      if (kControl[c]) {
        fail(lineAt(text, i), "the control character U+" + hex(c) + " is not allowed in XML");
      }
    }
  }
  if (found.high & 0x80) {
    if (size_t bad = invalidUtf8(text); bad != std::string::npos) {
      fail(lineAt(text, bad), "the document is not valid UTF-8");
    }
  }
  return found.markup != 0;
}

// One reference at text[at] ('&'), appended decoded; returns the position after it. line() gives
// the line of the value for a message: only a bad reference pays for counting lines.
size_t decodeReference(std::string_view text, size_t at, std::string& out, const auto& line) {
  size_t end = text.find(';', at);
  if (end == std::string_view::npos || end == at + 1) fail(line(), "'&' not followed by an entity");
  std::string_view name = text.substr(at + 1, end - at - 1);
  static constexpr std::pair<std::string_view, char> kPredefined[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [entity, c] : kPredefined) {
    if (name == entity) {
      out += c;
      return end + 1;
    }
  }
  if (name[0] != '#') {
    bool isName = std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
             c == ':' || static_cast<unsigned char>(c) >= 0x80;
    });
    if (!isName) fail(line(), "'&' not followed by an entity");
    fail(line(), "the unknown entity &" + std::string(name) + ";");
  }
  bool hexadecimal = name.size() > 1 && name[1] == 'x';
  std::string_view digits = name.substr(hexadecimal ? 2 : 1);
  uint32_t value = 0;
  bool valid = !digits.empty() && digits.size() <= 8;
  for (char c : digits) {
    int d = std::isdigit(static_cast<unsigned char>(c))                   ? c - '0'
            : hexadecimal && std::isxdigit(static_cast<unsigned char>(c)) ? (c | 0x20) - 'a' + 10
                                                                          : -1;
    if (d < 0) valid = false;
    value = value * (hexadecimal ? 16 : 10) + static_cast<uint32_t>(std::max(d, 0));
  }
  if (!valid) fail(line(), "malformed character reference &" + std::string(name) + ";");
  if (!allowedCharacter(value)) {
    fail(line(), "&" + std::string(name) + "; names no character XML allows");
  }
  encodeUtf8(value, out);
  return end + 1;
}

// Decodes the references of the document's values. Each value is read once, its references
// decoded into one buffer kept for the whole document; a line is counted only for a message.
class Decoder {
 public:
  explicit Decoder(std::string_view text) : text_(text) {}

  // The value of the node with its references decoded, when it has any; set(decoded) stores it.
  void value(pugi::xml_node node, const char* value, auto&& set) {
    const char* amp = std::strchr(value, '&');
    if (!amp) return;
    std::string_view text(value);
    size_t at = static_cast<size_t>(amp - value);
    const auto line = [&] { return lineOf(text_, node); };
    out_.assign(text.substr(0, at));
    while (at < text.size()) {
      if (text[at] == '&') {
        at = decodeReference(text, at, out_, line);
      } else {
        size_t next = std::min(text.find('&', at), text.size());
        out_.append(text.substr(at, next - at));
        at = next;
      }
    }
    set(out_.c_str());
    blankRest(value, text.size());
  }

  std::string_view text() const { return text_; }

 private:
  // The decoded value is shorter than the value and takes its place in the text. What is left of
  // the value past it is blanked, so that the line breaks of the value are not counted twice in
  // the line of a node after it.
  void blankRest(const char* value, size_t length) {
    if (value < text_.data() || value >= text_.data() + text_.size()) return;
    if (out_.size() + 1 >= length) return;
    if (std::memcmp(value, out_.c_str(), out_.size() + 1) != 0) return;
    char* rest = const_cast<char*>(value) + out_.size() + 1;  // the text is ours and writable
    std::memset(rest, ' ', length - out_.size() - 1);
  }

  std::string_view text_;
  std::string out_;
};

// A value of character data whose references pugixml decodes: from its first '&' to the '<'
// after it.
struct DecodedValue {
  uint32_t first, end;
};

// Whether text[at] lies in character data, past the end of the tag the last '<' before it opens
// (a '>' outside the tag's quoted values). Only elements are in the text.
bool inCharacterData(std::string_view text, size_t at) {
  size_t open = text.rfind('<', at);
  if (open == std::string_view::npos) return false;
  char quote = 0;
  for (size_t i = open + 1; i < at; ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return true;
    }
  }
  return false;
}

// Whether pugixml may decode the document's references itself, as it parses: every '&' starts a
// reference XML allows (one decodeReference takes) in character data, not within a tag, and the
// document holds no markup besides elements, where an '&' would be text as written. Each value
// holding references is kept. Otherwise the walk after the parse decodes them, naming the fault.
bool referencesInCharacterData(std::string_view text, bool markup,
                               std::vector<DecodedValue>& values) {
  if (markup || text.size() >= UINT32_MAX) return false;
  std::string decoded;
  const auto noLine = [] { return 0; };
  size_t end = 0;  // the '<' after the value of the '&' before
  for (size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at)) {
    if (at >= end) {
      end = text.find('<', at);
      if (!inCharacterData(text, at) || end == std::string_view::npos) return false;
      values.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(end)});
    }
    decoded.clear();
    try {
      at = decodeReference(text.substr(0, end), at, decoded, noLine);
    } catch (const ParseError&) {
      return false;  // the walk names it
    }
  }
  return true;
}

// pugixml decodes a value in place, shorter than it was, and ends it there: the line feeds left of
// it past its end are blanked, so that the lines of the nodes after it are the lines as written.
void blankLeftovers(std::string& text, const std::vector<DecodedValue>& values) {
  for (const DecodedValue& v : values) {
    size_t end = v.first + std::strlen(text.c_str() + v.first);
    if (end >= v.end) continue;
    for (size_t i = end + 1; i < v.end; ++i) {
      if (text[i] == '\n') text[i] = ' ';
    }
  }
}

// The name of an attribute given twice among the attributes from first on, or nullptr.
[[gnu::noinline]] const char* repeatedAmong(pugi::xml_attribute first) {
  std::unordered_set<std::string_view> seen;
  for (pugi::xml_attribute a = first; a; a = a.next_attribute()) {
    if (!seen.insert(a.name()).second) return a.name();
  }
  return nullptr;
}

// The name of an attribute the element has twice, or nullptr. One call finds the element without
// attributes, as most are (every element of a document is asked); the names are compared only
// when there are two or more.
inline const char* repeatedAttribute(pugi::xml_node element) {
  const pugi::xml_attribute first = element.first_attribute();
  if (!first || !first.next_attribute()) return nullptr;
  return repeatedAmong(first);
}

[[noreturn]] void failRepeated(std::string_view text, pugi::xml_node element, const char* name) {
  fail(lineOf(text, element), "the attribute " + std::string(name) + " is repeated");
}

[[noreturn]] void failDeep(std::string_view text, pugi::xml_node element) {
  fail(lineOf(text, element), "elements nest more than " + std::to_string(kMaxDepth) + " deep");
}

void checkAttributes(pugi::xml_node element, Decoder& decoder) {
  if (const char* name = repeatedAttribute(element)) failRepeated(decoder.text(), element, name);
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    decoder.value(element, a.value(), [&](const char* v) { a.set_value(v); });
  }
}

void checkPrologue(const pugi::xml_document& tree, std::string_view text, bool utf16) {
  int elements = 0;
  for (pugi::xml_node node : tree.children()) {
    if (node.type() == pugi::node_element && ++elements == 2) {
      fail(lineOf(text, node), "content after the root element");
    }
    if (node.type() == pugi::node_doctype && std::strstr(node.value(), "ENTITY")) {
      fail(lineOf(text, node), "the document declares entities, which project documents never do");
    }
    if (node.type() == pugi::node_declaration) {
      std::string encoding = upper(node.attribute("encoding").value());
      if (!encoding.empty() && encoding != "UTF-8" && encoding != "UTF8" &&
          !(utf16 && encoding.starts_with("UTF-16"))) {
        fail(1, "the document is encoded as " + std::string(node.attribute("encoding").value()) +
                    "; only UTF-8 and UTF-16 are read");
      }
    }
  }
  if (!elements) fail(1, "the document has no root element");
}

bool isText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

void decodeText(pugi::xml_node node, Decoder& decoder) {
  if (node.type() == pugi::node_pcdata) {
    decoder.value(node, node.value(), [&](const char* v) { node.set_value(v); });
  }
}

// An element holding text beside its first character data (text after a comment, a CDATA
// section) and no element: its text decoded and joined into the element, so that child_value()
// is the whole text. Whether it was joined: its children are gone then. The element's own
// character data is decoded already. Looks at each child (from the first, given) once, so the
// whole walk looks at each node once.
bool joinText(pugi::xml_node element, pugi::xml_node first, Decoder& decoder) {
  bool text = false;
  for (pugi::xml_node c = first; c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) return false;
    text = text || isText(c);
  }
  if (!text) return false;
  std::string joined = element.value();
  for (pugi::xml_node c = first; c; c = c.next_sibling()) {
    decodeText(c, decoder);
    if (isText(c)) joined += c.value();
  }
  while (element.first_child()) element.remove_child(element.first_child());
  element.text().set(joined.c_str());
  return true;
}

// Every element and text below the root, without recursion: a document may nest deeply. Only an
// element has children.
void checkTree(pugi::xml_node root, Decoder& decoder) {
  int depth = 1;
  pugi::xml_node node = root;
  while (node) {
    pugi::xml_node child;
    if (node.type() == pugi::node_element) {
      if (depth > kMaxDepth) failDeep(decoder.text(), node);
      checkAttributes(node, decoder);
      // The element's first character data.
      decoder.value(node, node.value(), [&](const char* v) { node.text().set(v); });
      child = node.first_child();
      if (child && joinText(node, child, decoder)) child = pugi::xml_node();
    } else {
      decodeText(node, decoder);
    }
    if (child) {
      node = child;
      ++depth;
      continue;
    }
    pugi::xml_node next = node.next_sibling();
    while (!next && node != root) {
      node = node.parent();
      --depth;
      next = node.next_sibling();
    }
    if (node == root) break;
    node = next;
  }
}

// The checks of the walk where pugixml has decoded the references and the document holds
// elements alone, so that there is no text to decode or join: the depth and the attributes of
// each element below the root, in pugixml's own walk of the tree. The first fault stops it.
class ElementChecks : public pugi::xml_tree_walker {
 public:
  // Every node of a large document comes here: the type is asked only of a node deep enough to
  // be a fault, and a node that is no element has no attributes.
  bool for_each(pugi::xml_node& node) override {
    // The root is at depth 1, its children at 2, where the walker counts 0.
    if (depth() + 2 > kMaxDepth && node.type() == pugi::node_element) {
      fault = node;
      return false;
    }
    repeated = repeatedAttribute(node);
    if (repeated) fault = node;
    return !repeated;
  }

  pugi::xml_node fault;
  const char* repeated = nullptr;
};

void checkElements(pugi::xml_node root, std::string_view text) {
  if (const char* name = repeatedAttribute(root)) failRepeated(text, root, name);
  ElementChecks checks;
  root.traverse(checks);
  if (checks.repeated) failRepeated(text, checks.fault, checks.repeated);
  if (checks.fault) failDeep(text, checks.fault);
}

// pugixml's reason, in the words of our other messages.
std::string reasonOf(const pugi::xml_parse_result& result) {
  switch (result.status) {
    case pugi::status_end_element_mismatch:
      return "an end tag does not match the element open there, or an element is not closed";
    case pugi::status_bad_attribute:
      return "an attribute is malformed (its value not quoted?)";
    case pugi::status_bad_comment:
      return "a comment is malformed or not closed";
    case pugi::status_bad_cdata:
      return "a CDATA section is malformed or not closed";
    default: {
      std::string reason = result.description();
      if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
      return reason;
    }
  }
}

}  // namespace

std::shared_ptr<Document> parse(std::string given) {
  bool utf16 = false;
  const bool markup = toCheckedUtf8(given, utf16);
  auto document = std::make_shared<Document>();
  document->text = std::move(given);
  std::string_view text = document->text;
  std::vector<DecodedValue> decodedValues;
  const bool decodedByParse = referencesInCharacterData(text, markup, decodedValues);
  pugi::xml_parse_result result = document->tree.load_buffer_inplace(
      document->text.data(), document->text.size(),
      decodedByParse ? kOptions | pugi::parse_escapes : kOptions, pugi::encoding_utf8);
  if (result.status == pugi::status_no_document_element)
    fail(1, "the document has no root element");
  if (!result) {
    fail(lineAt(text, static_cast<size_t>(result.offset)), reasonOf(result));
  }
  if (decodedByParse) blankLeftovers(document->text, decodedValues);
  checkPrologue(document->tree, text, utf16);
  if (decodedByParse) {
    checkElements(document->tree.document_element(), text);
  } else {
    Decoder decoder(text);
    checkTree(document->tree.document_element(), decoder);
  }
  return document;
}

// The reader names a line in each value it skips, and a file may have a bad value in every
// row: the line ends are found once, at the first message, and each line is then a search.
int lineOf(const Document& document, pugi::xml_node node) {
  ptrdiff_t offset = node.offset_debug();
  if (offset < 0) return 0;
  std::call_once(document.linesFound, [&] {
    std::string_view text = document.text;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
      document.lineEnds.push_back(at);
    }
  });
  const std::vector<size_t>& ends = document.lineEnds;
  auto before = std::lower_bound(ends.begin(), ends.end(), static_cast<size_t>(offset));
  return 1 + static_cast<int>(before - ends.begin());
}

int lineOf(std::string_view text, pugi::xml_node node) {
  ptrdiff_t offset = node.offset_debug();
  return offset < 0 ? 0 : lineAt(text, static_cast<size_t>(offset));
}

pugi::xml_node childNamed(pugi::xml_node parent, std::string_view name) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && localName(child) == name) return child;
  }
  return {};
}

}  // namespace marlowick::sim::xml
