#pragma once
// The value forms of project XML documents that reading and writing share: numbers and dates as
// XML Schema writes them, and custom field values (ExtendedAttribute) in the document's form
// (flags 0/1, durations "PT16H0M0S" with a format, ISO dates, costs in hundredths) against the
// form the application shows ("Yes", "2 days", "1/6/2025 8:00 AM", "$1,234.50").
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "sim/model/field_table.hpp"

namespace marlowick::sim::xmlforms {

inline constexpr std::string_view kNamespace = "http://schemas.microsoft.com/project";
inline constexpr long long kUnassigned = -65535;  // the resource UID of work without a resource

// Whole numbers and numbers with XML white space around them; no "&H", no thousands separators.
std::optional<long long> parseInteger(std::string_view text);
std::optional<double> parseNumber(std::string_view text);
// A whole number of minutes as an integer, anything else as a double.
nlohmann::json minutesJson(double minutes);
// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS" as "YYYY-MM-DDTHH:MM:SS".
std::optional<std::string> normalDate(std::string_view text);
// The same into a buffer: false for text that is no such date.
bool normalDate(std::string_view text, std::array<char, 19>& out);

// 1 when the document counts outline levels from 0 at the top (its first task other than the
// summary task, UID 0, and blank rows at level 0), as other producers write them; else 0.
long long outlineLevelOffset(pugi::xml_node tasks);

// An ExtendedAttribute value as the application reads it when it is written to the field.
std::string fieldValueFromXml(const FieldInfo& field, std::string_view value);
// A field's shown text as an ExtendedAttribute value, with the DurationFormat of a duration.
struct XmlFieldValue {
  std::string value;
  std::optional<int> durationFormat;
};
XmlFieldValue fieldValueToXml(const FieldInfo& field, std::string_view shown);

}  // namespace marlowick::sim::xmlforms
