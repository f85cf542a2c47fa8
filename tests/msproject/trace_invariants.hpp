#pragma once
// The rules every recorded trace keeps, whatever failed during the calls it records:
//
//   - Entries and exits nest: each WriteIn opens a level that a later WriteOut closes, innermost
//     first. The exit line is the entry's label, or, where a routine composes a longer exit line,
//     the label directly followed by ":" or " :" ("MSProjGetProperty: Name=Value",
//     "Integration.CADintegr2_SetAttribute : ID, name:NAME"). Every level is closed at the end.
//   - Timings nest with the levels: EndTiming closes the innermost open BeginTiming of the same
//     label, and no exit line closes a level while a timing begun inside it is still open.
//   - Error lines come in pairs: WriteError "ErrNo: " and a decimal number (a minus sign allowed),
//     immediately followed by WriteError "ErrMsg: " and the description. No other WriteError text.
//
// Other lines (StartTrace, StopTrace, WriteInfo, ...) are not constrained.
#include <cctype>
#include <string>
#include <vector>

#include "support/recording_tracer.hpp"

namespace marlowick::testing {

namespace detail {

inline bool closes(const std::string& exit, const std::string& label) {
  if (exit.compare(0, label.size(), label) != 0) return false;
  const std::string rest = exit.substr(label.size());
  return rest.empty() || rest.starts_with(":") || rest.starts_with(" :");
}

inline bool isErrNo(const std::string& text) {
  const std::string prefix = "ErrNo: ";
  if (!text.starts_with(prefix)) return false;
  std::string digits = text.substr(prefix.size());
  if (digits.starts_with("-")) digits.erase(0, 1);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// One open level: an entry (WriteIn) or a timing (BeginTiming).
struct OpenLevel {
  bool timing;
  std::string label;
  size_t line;
};

inline std::string describe(const OpenLevel& level) {
  return std::string(level.timing ? "timing \"" : "entry \"") + level.label + "\" of line " +
         std::to_string(level.line);
}

// The violation of the nesting rules by line i, "" when it keeps them.
inline std::string nestingViolation(const TraceLine& line, size_t i, std::vector<OpenLevel>& open) {
  const bool exit = line.operation == "WriteOut";
  if (line.operation == "WriteIn" || line.operation == "BeginTiming") {
    open.push_back({line.operation == "BeginTiming", line.text, i});
  } else if (exit || line.operation == "EndTiming") {
    const std::string what = (exit ? "exit \"" : "end of timing \"") + line.text + "\"";
    if (open.empty()) return what + " with nothing open";
    const OpenLevel& top = open.back();
    const bool matches =
        exit ? !top.timing && closes(line.text, top.label) : top.timing && line.text == top.label;
    if (!matches) return what + " does not close the " + describe(top);
    open.pop_back();
  }
  return "";
}

}  // namespace detail

// The first rule the lines break, naming the line (from 0); "" when they keep every rule.
inline std::string traceViolation(const std::vector<TraceLine>& lines) {
  std::vector<detail::OpenLevel> open;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TraceLine& line = lines[i];
    const std::string at = "line " + std::to_string(i) + ": ";
    std::string broken = detail::nestingViolation(line, i, open);
    if (!broken.empty()) return at + broken;
    if (line.operation != "WriteError") continue;
    if (!detail::isErrNo(line.text)) return at + "error line \"" + line.text + "\" outside a pair";
    const bool paired = i + 1 < lines.size() && lines[i + 1].operation == "WriteError" &&
                        lines[i + 1].text.starts_with("ErrMsg: ");
    if (!paired) return at + "\"" + line.text + "\" is not followed by its ErrMsg line";
    ++i;
  }
  if (!open.empty()) return "end: the " + detail::describe(open.back()) + " is not closed";
  return "";
}

}  // namespace marlowick::testing
