/*
 * Parses and writes the basic values of project XML: numbers, dates, outline levels and custom
 * field values. The parsers are strict: they trim XML white space, then want the whole of the
 * remaining text to fit, and report failure by an empty result or false instead of throwing. The
 * custom field functions build on them and are more lenient, handing back text they cannot convert
 * as it stands. Nothing here keeps state between calls.
 */
#include "sim/formats/project_xml_forms.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/convert.hpp"
#include "common/dates.hpp"
#include "common/text.hpp"
#include "msproject/automation.hpp"
#include "sim/formats/units.hpp"
#include "sim/formats/xml_document.hpp"
#include "sim/formats/xml_schema_values.hpp"
#include "sim/model/field_values.hpp"

namespace marlowick::sim::xmlforms {
namespace {

// The length is tested first, so callers may ask about positions past the end of the text.
bool isDigits(std::string_view s, size_t from, size_t count) {
  if (s.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// Costs are written in hundredths of the currency unit.
constexpr double kCostScale = 100;

}  // namespace

std::optional<long long> parseInteger(std::string_view text) {
  text = xml::trimSpace(text);
  // from_chars accepts a minus sign but no plus, so "+7" needs this step. A number too large for
  // long long comes back in ec and is refused.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parseNumber(std::string_view text) {
  text = xml::trimSpace(text);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars also reads "inf" and "nan", which must not get into later arithmetic.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

nlohmann::json minutesJson(double minutes) {
  double rounded = std::round(minutes);
  // The tolerance absorbs rounding errors from division; the upper bound stays below 2^53, where a
  // double still holds each whole number exactly and the cast cannot overflow. NaN fails the test
  // and stays a double.
  if (std::fabs(minutes - rounded) < 1e-9 && std::fabs(rounded) < 9e15) {
    return static_cast<long long>(rounded);
  }
  return minutes;
}

// Checks digits and separators only, so month 13 passes here and is left to later date parsing.
// The buffer is written only on success.
bool normalDate(std::string_view text, std::array<char, 19>& out) {
  text = xml::trimSpace(text);
  bool date = text.size() >= 10 && isDigits(text, 0, 4) && text[4] == '-' && isDigits(text, 5, 2) &&
              text[7] == '-' && isDigits(text, 8, 2);
  if (!date) return false;
  bool time = text.size() >= 16 && text[10] == 'T' && isDigits(text, 11, 2) && text[13] == ':' &&
              isDigits(text, 14, 2);
  bool seconds = time && text.size() == 19 && text[16] == ':' && isDigits(text, 17, 2);
  if (text.size() != 10 && !(time && text.size() == 16) && !seconds) return false;
  constexpr std::string_view kMidnight = "T00:00:00";
  std::copy(text.begin(), text.end(), out.begin());
  // Fills in the part of the time that is missing: 10 characters take all of "T00:00:00", 16 take
  // ":00" from offset 6, and 19 take nothing.
  std::copy(kMidnight.begin() + (text.size() - 10), kMidnight.end(), out.begin() + text.size());
  return true;
}

std::optional<std::string> normalDate(std::string_view text) {
  std::array<char, 19> out;
  if (!normalDate(text, out)) return std::nullopt;
  return std::string(out.data(), out.size());
}

long long outlineLevelOffset(pugi::xml_node tasks) {
  for (pugi::xml_node task = tasks.first_child(); task; task = task.next_sibling()) {
    if (task.type() != pugi::node_element) continue;
    pugi::xml_node uid, level, blank;
    for (pugi::xml_node child = task.first_child(); child; child = child.next_sibling()) {
      // The first of each name, as the rows themselves are read.
      std::string_view name = xml::localName(child);
      if (name == "UID" && !uid) uid = child;
      if (name == "OutlineLevel" && !level) level = child;
      if (name == "IsNull" && !blank) blank = child;
    }
    // A missing or unreadable UID counts as 0 here, so such a row is passed over like the summary
    // task.
    if (parseInteger(uid.child_value()).value_or(0) == 0) continue;
    if (xml::trimSpace(blank.child_value()) == "1") continue;
    // The first task is at the top level: its level tells how the document counts.
    return level && parseInteger(level.child_value()) == 0 ? 1 : 0;
  }
  return 0;
}

std::string fieldValueFromXml(const FieldInfo& field, std::string_view value) {
  if (field.kind == FieldKind::Cost) {
    // "12345" becomes "123.45"; an amount that does not parse is returned unchanged.
    if (auto amount = parseNumber(value)) return formatDouble(*amount / kCostScale);
  }
  return std::string(value);
}

// What the application shows, back in the document's form. A shown text that is not of its
// kind (it cannot be, the row took it) is written as it is.
XmlFieldValue fieldValueToXml(const FieldInfo& field, std::string_view shown) {
  // A case that cannot read the shown text breaks out to the last return, which writes it as it is
  // without a format.
  switch (field.kind) {
    case FieldKind::Flag:
      return {upper(trim(shown)) == "YES" ? "1" : "0", std::nullopt};
    case FieldKind::Date: {
      if (upper(trim(shown)) == "NA") return {"", std::nullopt};
      if (auto d = parseAppDate(shown, field.finishTime)) return {formatIsoDate(*d), std::nullopt};
      break;
    }
    case FieldKind::Duration:
    case FieldKind::Work: {
      double plain = field.kind == FieldKind::Work ? 60 : kMinutesPerDay;
      if (auto d = parseDuration(shown, plain)) {
        return {units::isoText(d->minutes), units::formatOf(shown)};
      }
      break;
    }
    case FieldKind::Cost:
      if (auto amount = parseCost(shown)) {
        // Rounding is needed because the product can fall just short: 1.15 times 100 is slightly
        // under 115 in a double, and a plain cast would write 114.
        return {std::to_string(std::llround(*amount * kCostScale)), std::nullopt};
      }
      break;
    default:
      break;
  }
  return {std::string(shown), std::nullopt};
}

}  // namespace marlowick::sim::xmlforms
