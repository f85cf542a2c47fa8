#pragma once
// `marlowick gantt WORLD|PROJECTFILE [--project NAME] -o chart.svg`: the Gantt chart of the
// projects a world opens, or of one project document, as an SVG file (gantt_svg.hpp).
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.hpp"

namespace marlowick::cli {

// args[0] is "gantt". UsageError for a command line that cannot be drawn.
Options parseGanttArguments(const std::vector<std::string>& args);
std::string_view ganttUsageText();

// Draws the chart. ScriptError for an input that is no world or document, or a project it does
// not hold; FileError for a file that cannot be read or written.
void runGantt(const Options& options);

}  // namespace marlowick::cli
