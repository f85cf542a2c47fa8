/*
 * Trims XML white space by narrowing the view without copying, so the result points into the
 * caller's characters and must not outlive them.
 */
#include "sim/formats/xml_schema_values.hpp"

namespace marlowick::sim::xml {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace marlowick::sim::xml
