/*
 * Turns UTF-8 XML text into a tree of Element values, builds indented XML text, and converts
 * between XML durations and minutes. Parser moves one cursor through prolog, root content and
 * epilog. Elements whose end tag is still to come wait on a stack, and a finished one is moved
 * into its parent or becomes the root. The first error throws ParseError with a line number, so no
 * partial tree is returned. Writer keeps a similar stack of open names, which gives both the
 * indentation and the end tags.
 */
#include "sim/xml.hpp"

#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "common/utf8.hpp"

namespace marlowick::sim::xml {

namespace {

// Bounds the open elements. Parsing itself uses a stack object rather than recursion, but
// destroying or walking the nested tree does recurse, so unlimited depth could exhaust the call
// stack.
constexpr size_t kMaxDepth = 256;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up are accepted without decoding, which relies on document() having checked the
// UTF-8 first. The colon counts as a name character, so a prefix stays in the name until
// localName() strips it.
bool isNameStart(char c) {
  auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Good for one document: the cursor is not rewound and document() moves the root out. It holds a
// view, so the text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}
  Element document();

 private:
  [[noreturn]] void fail(const std::string& message) { throw ParseError(lineAt(pos_), message); }
  int lineAt(size_t pos);
  // substr throws if pos_ is beyond the end, so code that moves the cursor must leave it at most
  // at s_.size().
  bool startsWith(std::string_view prefix) const {
    return s_.substr(pos_, prefix.size()) == prefix;
  }
  bool atEnd() const { return pos_ >= s_.size(); }
  bool skipSpace();
  void skipPast(std::string_view terminator, const char* what);
  std::string_view name();
  void prolog();
  void content();
  void epilog();
  void declaration();
  void doctype();
  void startTag();
  void endTag();
  void complete(Element element);
  std::string attributeValue();
  void characterData(std::string& out);
  void cdata(std::string& out);
  void reference(std::string& out);

  std::string_view s_;
  size_t pos_ = 0;
  // Together with line_ this remembers the last position counted, so that asking for the line of
  // successive start tags does not rescan the text from its beginning.
  size_t linePos_ = 0;
  int line_ = 1;
  std::vector<Element> open_;
  Element root_;
};

int Parser::lineAt(size_t pos) {
  if (pos < linePos_) {
    linePos_ = 0;
    line_ = 1;
  }
  for (; linePos_ < pos && linePos_ < s_.size(); ++linePos_) {
    if (s_[linePos_] == '\n') ++line_;
  }
  return line_;
}

bool Parser::skipSpace() {
  size_t start = pos_;
  while (!atEnd() && isSpace(s_[pos_])) ++pos_;
  return pos_ != start;
}

// The cursor stays at the opening when the terminator is missing, so the error names the line
// where the construct began.
void Parser::skipPast(std::string_view terminator, const char* what) {
  size_t end = s_.find(terminator, pos_);
  if (end == std::string_view::npos) fail(std::string(what) + " is not closed");
  pos_ = end + terminator.size();
}

// Returns an empty view and leaves the cursor alone when no name starts here; callers turn that
// into their own error.
std::string_view Parser::name() {
  size_t start = pos_;
  if (atEnd() || !isNameStart(s_[pos_])) return {};
  while (!atEnd() && isNameChar(s_[pos_])) ++pos_;
  return s_.substr(start, pos_ - start);
}

Element Parser::document() {
  // A byte order mark is stepped over so that prolog() finds the declaration at the cursor. The
  // UTF-16 marks are tested before the UTF-8 check, which would reject them too, but with a less
  // useful message.
  if (startsWith("\xEF\xBB\xBF")) {
    pos_ = 3;
  } else if (startsWith("\xFE\xFF") || startsWith("\xFF\xFE")) {
    fail("the document is UTF-16; only UTF-8 documents are read");
  }
  if (size_t bad = invalidUtf8(s_); bad != std::string_view::npos) {
    throw ParseError(lineAt(bad), "the text is not valid UTF-8");
  }
  prolog();
  content();
  epilog();
  return std::move(root_);
}

void Parser::prolog() {
  for (;;) {
    skipSpace();
    if (atEnd()) fail("the document has no root element");
    // The space after "<?xml" matters: "<?xml-stylesheet" is an ordinary processing instruction
    // and must not be read as the declaration.
    if (startsWith("<?xml") && pos_ + 5 < s_.size() && isSpace(s_[pos_ + 5])) {
      declaration();
    } else if (startsWith("<?")) {
      skipPast("?>", "a processing instruction");
    } else if (startsWith("<!--")) {
      skipPast("-->", "a comment");
    } else if (startsWith("<!DOCTYPE")) {
      doctype();
    } else if (startsWith("<")) {
      return;
    } else {
      fail("text before the root element");
    }
  }
}

void Parser::declaration() {
  size_t end = s_.find("?>", pos_);
  if (end == std::string_view::npos) fail("the XML declaration is not closed");
  std::string_view decl = s_.substr(pos_, end - pos_);
  pos_ = end + 2;
  size_t at = decl.find("encoding");
  // Without an encoding the document counts as UTF-8, which document() has already verified.
  if (at == std::string_view::npos) return;
  size_t open = decl.find_first_of("\"'", at);
  // The closing quote must be the same character as the opening one. A missing opening quote also
  // makes close npos, so one test covers both cases.
  size_t close = open == std::string_view::npos ? open : decl.find(decl[open], open + 1);
  if (close == std::string_view::npos) fail("the XML declaration's encoding is not quoted");
  std::string encoding(decl.substr(open + 1, close - open - 1));
  // ASCII letters only: encoding names are ASCII, and a Unicode fold would read "us-aſcii"
  // (long s) as US-ASCII.
  for (char& c : encoding) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (encoding != "UTF-8" && encoding != "UTF8" && encoding != "US-ASCII" && encoding != "ASCII") {
    fail("the document is encoded as " + std::string(decl.substr(open + 1, close - open - 1)) +
         "; only UTF-8 documents are read");
  }
}

// Skipped whole, internal subset included; entities it declares are not known.
void Parser::doctype() {
  int depth = 0;
  for (pos_ += 9; !atEnd(); ++pos_) {
    char c = s_[pos_];
    // Quoted text is jumped over whole, so brackets and '>' in it do not count. In <!DOCTYPE a
    // [<!ENTITY b "]>">]> the declaration ends at the last '>'.
    if (c == '"' || c == '\'') {
      size_t close = s_.find(c, pos_ + 1);
      if (close == std::string_view::npos) break;
      pos_ = close;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      ++pos_;
      return;
    }
  }
  fail("the document type declaration is not closed");
}

// prolog() stops at a '<', so a start tag is due first. A self-closing root leaves the stack empty
// and the loop does not run.
void Parser::content() {
  startTag();
  while (!open_.empty()) {
    if (atEnd()) {
      const Element& last = open_.back();
      throw ParseError(last.line, "<" + last.name + "> is not closed");
    }
    // Text runs and CDATA sections are appended to the same string, so their position among child
    // elements is lost: "a<b/>c" gives the text "ac".
    if (s_[pos_] != '<') {
      characterData(open_.back().text);
    } else if (startsWith("</")) {
      endTag();
    } else if (startsWith("<!--")) {
      skipPast("-->", "a comment");
    } else if (startsWith("<![CDATA[")) {
      cdata(open_.back().text);
    } else if (startsWith("<?")) {
      skipPast("?>", "a processing instruction");
    } else if (startsWith("<!")) {
      fail("a markup declaration inside an element");
    } else {
      startTag();
    }
  }
}

void Parser::epilog() {
  for (;;) {
    skipSpace();
    if (atEnd()) return;
    if (startsWith("<!--")) {
      skipPast("-->", "a comment");
    } else if (startsWith("<?")) {
      skipPast("?>", "a processing instruction");
    } else {
      fail("content after the root element <" + root_.name + ">");
    }
  }
}

void Parser::startTag() {
  Element element;
  // The attribute names, kept once a tag has many, so that no tag takes the square of its
  // attributes to check for one written twice.
  constexpr size_t kFewAttributes = 16;
  std::unordered_set<std::string> names;
  element.line = lineAt(pos_);
  ++pos_;
  element.name = std::string(name());
  if (element.name.empty()) fail("'<' not followed by an element name");
  for (;;) {
    bool spaced = skipSpace();
    if (atEnd()) fail("the start tag <" + element.name + "> is not closed");
    if (startsWith("/>")) {
      pos_ += 2;
      complete(std::move(element));
      return;
    }
    if (s_[pos_] == '>') {
      ++pos_;
      // Checked before the push: the 256th open element is accepted and the 257th is refused.
      if (open_.size() >= kMaxDepth) fail("elements nest deeper than 256 levels");
      open_.push_back(std::move(element));
      return;
    }
    std::string attribute(name());
    // Requiring the space rejects a="1"b="2". A '/' not followed by '>' ends up here as well, as
    // an empty name.
    if (!spaced || attribute.empty()) fail("a malformed start tag <" + element.name + ">");
    skipSpace();
    if (atEnd() || s_[pos_] != '=') fail("the attribute " + attribute + " has no value");
    ++pos_;
    skipSpace();
    std::string value = attributeValue();
    // Up to 16 attributes are compared one by one; on reaching 16 the names are copied to the set,
    // which answers from the 17th on.
    bool repeated =
        names.empty() ? element.attribute(attribute) != nullptr : names.count(attribute) > 0;
    if (repeated) fail("the attribute " + attribute + " is repeated");
    element.attributes.emplace_back(std::move(attribute), std::move(value));
    if (!names.empty()) {
      names.insert(element.attributes.back().first);
    } else if (element.attributes.size() == kFewAttributes) {
      for (const auto& [key, ignored] : element.attributes) names.insert(key);
    }
  }
}

void Parser::endTag() {
  pos_ += 2;
  std::string_view closing = name();
  skipSpace();
  if (atEnd() || s_[pos_] != '>') fail("a malformed end tag </" + std::string(closing) + ">");
  ++pos_;
  const Element& current = open_.back();
  // The full name is compared, prefix included, so <p:a> cannot be closed by </a>.
  if (closing != current.name) {
    fail("the end tag </" + std::string(closing) + "> does not match <" + current.name +
         "> of line " + std::to_string(current.line));
  }
  // The element leaves the stack before complete() runs, because complete() takes whatever is then
  // on top as the parent.
  Element done = std::move(open_.back());
  open_.pop_back();
  complete(std::move(done));
}

void Parser::complete(Element element) {
  if (open_.empty()) {
    root_ = std::move(element);
  } else {
    open_.back().children.push_back(std::move(element));
  }
}

std::string Parser::attributeValue() {
  if (atEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) fail("an attribute value is not quoted");
  char quote = s_[pos_++];
  std::string value;
  for (;;) {
    if (atEnd()) fail("an attribute value is not closed");
    char c = s_[pos_];
    if (c == quote) break;
    if (c == '<') fail("'<' inside an attribute value");
    if (c == '&') {
      // A referenced character goes in unchanged, so "&#10;" remains a line feed while a literal
      // line break becomes a space below.
      reference(value);
      continue;
    }
    // Steps over the CR of a CR LF pair while c keeps its value, so the pair yields one space, not
    // two.
    if (c == '\r' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') ++pos_;
    value += isSpace(c) ? ' ' : c;
    ++pos_;
  }
  ++pos_;
  return value;
}

// Line ends are normalised to line feeds, as XML requires.
void Parser::characterData(std::string& out) {
  while (!atEnd() && s_[pos_] != '<') {
    // Copies a whole run up to the next character that needs attention instead of going byte by
    // byte.
    size_t stop = s_.find_first_of("<&\r", pos_);
    if (stop == std::string_view::npos) stop = s_.size();
    out.append(s_.substr(pos_, stop - pos_));
    pos_ = stop;
    if (atEnd() || s_[pos_] == '<') return;
    if (s_[pos_] == '&') {
      reference(out);
    } else {
      out += '\n';
      pos_ += pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n' ? 2 : 1;
    }
  }
}

void Parser::cdata(std::string& out) {
  // The 9 is the length of "<![CDATA[". References are not expanded in a section, but line ends
  // are normalised as in other text.
  size_t start = pos_ + 9;
  size_t end = s_.find("]]>", start);
  if (end == std::string_view::npos) fail("a CDATA section is not closed");
  for (size_t i = start; i < end; ++i) {
    if (s_[i] == '\r') {
      out += '\n';
      if (i + 1 < end && s_[i + 1] == '\n') ++i;
    } else {
      out += s_[i];
    }
  }
  pos_ = end + 3;
}

void Parser::reference(std::string& out) {
  // Twelve bytes hold the longest plain form, "&#x10FFFF;" at 10, with room for two leading zeros.
  // The limit also stops a stray '&' from pairing with a distant semicolon.
  size_t semi = s_.substr(pos_, 12).find(';');
  if (semi == std::string_view::npos) fail("'&' not followed by an entity or character reference");
  std::string_view body = s_.substr(pos_ + 1, semi - 1);
  std::string shown = "&" + std::string(body) + ";";
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [entity, c] : kEntities) {
    if (body == entity) {
      out += c;
      pos_ += semi + 1;
      return;
    }
  }
  if (body.empty() || body[0] != '#') fail("the unknown entity " + shown);
  bool hex = body.size() > 1 && body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) fail("the malformed character reference " + shown);
  uint32_t code = 0;
  for (char c : digits) {
    int digit = c >= '0' && c <= '9'          ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
    if (digit < 0) fail("the malformed character reference " + shown);
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    // Stopping here keeps the next multiplication within 32 bits. For "&#x41;" the loop computes 4
    // * 16 + 1 = 65, the letter A.
    if (code > 0x10FFFF) break;
  }
  // Zero and the surrogate range are not characters in XML, and surrogates have no valid UTF-8
  // form.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    fail("the character reference " + shown + " names no character");
  }
  encodeUtf8(static_cast<char32_t>(code), out);
  pos_ += semi + 1;
}

// XML 1.0 cannot carry these control characters even as references, so the writer leaves them out.
bool dropped(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// A carriage return is written as a reference because a reader would turn a literal one into a
// line feed. Attributes need the same for tabs and line feeds, which would come back as spaces.
std::string escapeFor(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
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
      case '\r':
        out += "&#13;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      default:
        if (!dropped(c)) out += c;
    }
  }
  return out;
}

}  // namespace

// "p:Task" gives "Task". The result points into name, so it is valid only while the element and
// its name stay unchanged.
std::string_view Element::localName() const {
  std::string_view n = name;
  size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Finds the first direct child whatever its prefix, or null. Adding to children can invalidate the
// pointer.
const Element* Element::child(std::string_view local) const {
  for (const Element& c : children) {
    if (c.localName() == local) return &c;
  }
  return nullptr;
}

// Unlike child(), this matches the full name including any prefix.
const std::string* Element::attribute(std::string_view attributeName) const {
  for (const auto& [key, value] : attributes) {
    if (key == attributeName) return &value;
  }
  return nullptr;
}

ParseError::ParseError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

Element parse(std::string_view document) { return Parser(document).document(); }

std::string escape(std::string_view text) { return escapeFor(text, false); }
std::string escapeAttribute(std::string_view text) { return escapeFor(text, true); }

Writer::Writer() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") {}

void Writer::indent() { out_.append(open_.size(), '\t'); }

// Indents before pushing the name, so the tag sits at its parent's depth plus one tab. Attribute
// values are escaped; names are written as given.
void Writer::open(std::string_view name, const Attributes& attributes) {
  indent();
  out_ += '<';
  out_ += name;
  for (const auto& [key, value] : attributes) {
    out_ += ' ';
    out_ += key;
    out_ += "=\"";
    out_ += escapeAttribute(value);
    out_ += '"';
  }
  out_ += ">\n";
  open_.emplace_back(name);
}

// Text is written directly against its tags, so indentation does not become part of the value.
void Writer::leaf(std::string_view name, std::string_view text) {
  indent();
  out_ += '<';
  out_ += name;
  if (text.empty()) {
    out_ += "/>\n";
    return;
  }
  out_ += '>';
  out_ += escape(text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

// Does nothing when no element is open. Popping before the indent lines the end tag up with its
// start tag.
void Writer::close() {
  if (open_.empty()) return;
  std::string name = std::move(open_.back());
  open_.pop_back();
  indent();
  out_ += "</" + name + ">\n";
}

std::string Writer::finish() {
  while (!open_.empty()) close();
  // The text is moved out, so a writer is finished after this call.
  return std::move(out_);
}

namespace {

// One "nX" component of a duration: the number and its designator.
bool durationPart(std::string_view text, size_t& i, double& value, char& designator) {
  size_t start = i;
  double number = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    number = number * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      number += (text[i] - '0') * scale;
    }
  }
  // Refuses a missing number, a lone "." and a number without a designator. "1.5H" yields 1.5 and
  // 'H'; value is set only on success, though i may have moved.
  if (i == start || (i == start + 1 && text[start] == '.') || i >= text.size()) return false;
  value = number;
  designator = text[i++];
  return true;
}

}  // namespace

std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// "PT8H30M0S" gives 480 + 30 + 0 = 510. A year counts as 365 days, a month as 30 and a day as 24
// hours, so these are elapsed times, not working days.
std::optional<double> durationMinutes(std::string_view text) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  if (i >= text.size() || text[i] != 'P') return std::nullopt;
  ++i;
  // Designators in the order they may appear, with their lengths in minutes.
  static constexpr std::pair<char, double> kDate[] = {{'Y', 525600}, {'M', 43200}, {'D', 1440}};
  static constexpr std::pair<char, double> kTime[] = {{'H', 60}, {'M', 1}, {'S', 1.0 / 60}};
  double minutes = 0;
  bool any = false;
  bool time = false;
  bool timePart = false;
  // Index of the earliest unit still allowed. It only moves forward within a part, so "PT30M8H"
  // and a repeated unit are rejected; 'T' resets it and switches tables, which also separates
  // months from minutes.
  size_t next = 0;
  while (i < text.size()) {
    if (text[i] == 'T') {
      if (time) return std::nullopt;
      time = true;
      next = 0;
      ++i;
      continue;
    }
    double value = 0;
    char designator = 0;
    if (!durationPart(text, i, value, designator)) return std::nullopt;
    const auto* units = time ? kTime : kDate;
    while (next < 3 && units[next].first != designator) ++next;
    if (next == 3) return std::nullopt;
    minutes += value * units[next++].second;
    any = true;
    timePart = timePart || time;
  }
  // Rejects "P" with no component, "P1DT" with nothing after the T, and digits so many that the
  // value overflows to infinity.
  if (!any || (time && !timePart) || !std::isfinite(minutes)) return std::nullopt;
  return negative ? -minutes : minutes;
}

std::string formatDuration(double minutes) {
  constexpr double kLimit = 1e12;  // minutes; far beyond any schedule
  if (!std::isfinite(minutes)) minutes = 0;
  // The clamp keeps the product at 6e13 seconds or less, well inside what llround can return.
  minutes = std::fmax(-kLimit, std::fmin(kLimit, minutes));
  // Rounding to whole seconds before splitting avoids a "60S": 1.9999 minutes becomes 120 seconds
  // and PT0H2M0S. The sign is taken afterwards, so a tiny negative value prints without a minus.
  long long seconds = std::llround(minutes * 60);
  std::string sign = seconds < 0 ? "-" : "";
  seconds = seconds < 0 ? -seconds : seconds;
  return sign + "PT" + std::to_string(seconds / 3600) + "H" + std::to_string(seconds / 60 % 60) +
         "M" + std::to_string(seconds % 60) + "S";
}

}  // namespace marlowick::sim::xml
