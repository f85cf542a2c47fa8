#pragma once
// XML documents of the simulated application, parsed by pugixml and checked the way a document
// handed to us by a user must be: well-formed UTF-8 (UTF-16 with a byte-order mark is taken and
// converted), no entity declarations (nothing is ever expanded or fetched), only the predefined
// entities and character references naming characters XML 1.0 allows, no attribute given twice,
// elements nested at most 256 deep. Only the sources of the XML format include this header; the
// simulated application builds without them (MARLOWICK_SIM_XML off).
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace marlowick::sim::xml {

// A parsed document, kept with the project opened from it so that saving can write back what the
// application does not model.
struct Document {
  std::string text;  // what the tree was parsed from, in place (so it outlives the tree)
  pugi::xml_document tree;
  // Where the text's lines end, found when a message first names a line (lineOf).
  mutable std::once_flag linesFound;
  mutable std::vector<size_t> lineEnds;
};

class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kMaxDepth = 256;

// The document of the text (UTF-16 is converted to UTF-8 first), or ParseError naming the line
// and the fault.
std::shared_ptr<Document> parse(std::string text);

// The line (from 1) of a node of the document. Counted in the parsed text, which the parse has
// changed in place, so a line after text holding carriage returns may be counted a little off.
// The first call finds the line ends of the whole text; every call after is a search.
int lineOf(const Document& document, pugi::xml_node node);

// The element's name without its namespace prefix. Every child of every row is matched by it.
inline std::string_view localName(pugi::xml_node element) {
  std::string_view name(element.name());
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}
// The first child element of that local name; an empty node when there is none.
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view name);

}  // namespace marlowick::sim::xml
