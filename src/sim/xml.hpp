#pragma once
// A small XML reader and writer for the documents the simulated application stores. The reader
// builds a tree of elements with their attributes and character data; comments, processing
// instructions, the XML declaration and a document type declaration are skipped, CDATA sections
// are text, the five predefined entities and numeric character references are decoded. Text stays
// UTF-8. Malformed input raises ParseError naming the line.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marlowick::sim::xml {

struct Element {
  std::string name;                                             // as written, prefix included
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  std::string text;  // the character data directly inside, concatenated
  std::vector<Element> children;
  int line = 0;  // the line of the start tag

  // The name without its namespace prefix.
  std::string_view localName() const;
  // The first child element of that local name; nullptr when there is none.
  const Element* child(std::string_view localName) const;
  // The value of the attribute of that name as written; nullptr when absent.
  const std::string* attribute(std::string_view name) const;
};

class ParseError : public std::runtime_error {
 public:
  ParseError(int line, const std::string& message);
  int line() const { return line_; }

 private:
  int line_;
};

// The root element of a document. Elements nest at most 256 deep.
Element parse(std::string_view document);

// Character data with '&', '<', '>' and carriage returns written as references; control
// characters XML 1.0 cannot carry at all are dropped. escapeAttribute also writes '"', tabs and
// line feeds as references, so that attribute value normalisation leaves them alone.
std::string escape(std::string_view text);
std::string escapeAttribute(std::string_view text);

// Writes an indented document (a tab a level, as Microsoft Project does), starting with the XML
// declaration.
class Writer {
 public:
  Writer();
  using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;
  void open(std::string_view name, const Attributes& attributes = {});
  // An element holding only text.
  void leaf(std::string_view name, std::string_view text);
  void close();
  // The document; elements still open are closed.
  std::string finish();

 private:
  void indent();
  std::string out_;
  std::vector<std::string> open_;
};

// The text without XML white space (space, tab, carriage return, line feed) at either end, as XML
// Schema reads numbers, dates and flags: a document may well break and indent them. This is not
// the application's own trim, which removes spaces only.
std::string_view trimSpace(std::string_view text);

// An XML Schema duration (PnYnMnDTnHnMnS, hours may pass 24, a leading minus allowed) in minutes;
// years and months count at their nominal 365 and 30 days. Nothing when the text is not one.
std::optional<double> durationMinutes(std::string_view text);
// Minutes as an XML Schema duration, to the second ("PT8H0M0S" for 480).
std::string formatDuration(double minutes);

}  // namespace marlowick::sim::xml
