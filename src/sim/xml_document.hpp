#pragma once
// XML documents of the simulated application, parsed by pugixml and checked the way a document
// handed to us by a user must be: well-formed UTF-8 (UTF-16 with a byte-order mark is taken and
// converted), no entity declarations (nothing is ever expanded or fetched), only the predefined
// entities and character references naming characters XML 1.0 allows, no attribute given twice,
// elements nested at most 256 deep. Only the sources of the XML format include this header; the
// simulated application builds without them (MARLOWICK_SIM_XML off).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace marlowick::sim::xml {

// A parsed document, kept with the project opened from it so that saving can write back what the
// application does not model.
struct Document {
  pugi::xml_document tree;
};

class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kMaxDepth = 256;

// The document of the text, or ParseError naming the line and the fault. The text is left as the
// UTF-8 that was parsed (UTF-16 is converted in place), for lineOf.
std::shared_ptr<Document> parse(std::string& text);

// The line (from 1) of a node of a document parsed from that text.
int lineOf(std::string_view text, pugi::xml_node node);

// The element's name without its namespace prefix.
std::string_view localName(pugi::xml_node element);

}  // namespace marlowick::sim::xml
