#include "sim/formats/xml_schema_values.hpp"

#include <cmath>
#include <string>

namespace marlowick::sim::xml {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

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
  if (!any || (time && !timePart) || !std::isfinite(minutes)) return std::nullopt;
  return negative ? -minutes : minutes;
}

std::string formatDuration(double minutes) {
  constexpr double kLimit = 1e12;  // minutes; far beyond any schedule
  if (!std::isfinite(minutes)) minutes = 0;
  minutes = std::fmax(-kLimit, std::fmin(kLimit, minutes));
  long long seconds = std::llround(minutes * 60);
  std::string sign = seconds < 0 ? "-" : "";
  seconds = seconds < 0 ? -seconds : seconds;
  return sign + "PT" + std::to_string(seconds / 3600) + "H" + std::to_string(seconds / 60 % 60) +
         "M" + std::to_string(seconds % 60) + "S";
}

}  // namespace marlowick::sim::xml
