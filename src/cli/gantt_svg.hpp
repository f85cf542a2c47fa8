#pragma once
// The Gantt chart of schedules as one self-contained SVG document: for each project a title row,
// then its tasks in outline order, names indented by outline level, each task a bar on one time
// axis from its start to its finish, the part done (percent complete) darker; summary tasks as
// black brackets, milestones as diamonds, dependencies as arrows from predecessor to successor,
// Saturdays and Sundays shaded. Given the project as it was before a run, the rows the run added,
// changed and removed are marked, a changed bar with its old dates as a dashed ghost, and a
// removed row drawn as a ghost at the end of its project.
//
// The picture stays a picture for any schedule: the time axis is at most kTimeWidth pixels wide
// whatever the dates span, names are cut to kNameLength characters, and at most kMaxRows rows and
// kMaxArrows arrows are drawn (a last row says how many more there are). Every text is escaped
// and stripped of what XML cannot hold.
//
// The root element tells where the days are: data-axis-start (the date serial at the left edge
// of the time axis), data-time-left (its x) and data-day-width (pixels per day). Each bar,
// summary bracket, milestone and ghost carries data-uid, the task's unique ID.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/schedule_diff.hpp"

namespace marlowick::cli {

inline constexpr double kTimeWidth = 1200;
inline constexpr size_t kNameLength = 48;
inline constexpr size_t kMaxRows = 5000;
inline constexpr size_t kMaxArrows = 5000;

struct ChartProject {
  nlohmann::json project;                // the world format's PROJECT object
  std::optional<nlohmann::json> before;  // as it was before a run: marks what the run changed
};

// The projects of after that have a window, each with its state in before when before has it.
std::vector<ChartProject> chartedProjects(const ScheduleSnapshot& before,
                                          const ScheduleSnapshot& after);

std::string ganttSvg(const std::vector<ChartProject>& projects);

// The text for SVG character data or an attribute value: &, <, >, " and ' escaped, malformed
// UTF-8 and the control characters XML cannot hold replaced by U+FFFD, cut to at most maxChars
// characters (the last one an ellipsis when cut).
std::string svgText(std::string_view text, size_t maxChars = std::string::npos);

}  // namespace marlowick::cli
