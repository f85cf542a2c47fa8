#pragma once
// Value forms of XML Schema that the project XML format uses: white space around values, and
// durations. They need no XML parser, so the simulated application has them in every build.
#include <optional>
#include <string>
#include <string_view>

namespace marlowick::sim::xml {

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
