#pragma once
// White space around values as XML Schema reads them. It needs no XML parser, so the simulated
// application has it in every build; durations are in units.hpp.
#include <optional>
#include <string>
#include <string_view>

namespace marlowick::sim::xml {

// The text without XML white space (space, tab, carriage return, line feed) at either end, as XML
// Schema reads numbers, dates and flags: a document may well break and indent them. This is not
// the application's own trim, which removes spaces only.
std::string_view trimSpace(std::string_view text);

}  // namespace marlowick::sim::xml
