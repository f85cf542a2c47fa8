// The Gantt chart's SVG: bars where the tasks' dates put them, the run's changes marked, every
// text escaped, and a bounded picture for any schedule.
#include "cli/gantt_svg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>

#include "common/dates.hpp"

namespace marlowick::cli {
namespace {

using nlohmann::json;

// Draws plans with ganttSvg and reads the positions back out of the SVG text with regular
// expressions, so that geometry is checked without an XML parser. The plans are JSON built by task
// and project. The picture states its own scale in data attributes; from these and a date's serial
// a test computes where the date must fall, and compares that with the shapes found by task uid.
// Further tests check how texts are escaped and cut, and that size and row count stay within
// limits.
double serial(const std::string& iso) { return parseIsoDate(iso)->serial; }

// The first place where the name is directly followed by a quoted number counts, and the end of a
// longer attribute name matches too. Without a match the expectation fails but does not return;
// std::stod then throws on the empty group, which ends the test.
double attribute(const std::string& svg, const std::string& name) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(svg, m, std::regex(name + "=\"([-0-9.]+)\"")));
  return std::stod(m[1]);
}

struct Shape {
  double x = 0, width = 0;
};

// The shapes of one class by the unique ID of their task.
std::map<int, Shape> shapes(const std::string& svg, const std::string& kind) {
  // Keyed by uid, so a task drawn twice in one class counts once and keeps its last shape.
  std::map<int, Shape> found;
  if (kind == "milestone") {
    // A milestone has no width to read, so its position comes from data-x and its width is set to
    // 0. The regex needs a name of its own because the iterator keeps a pointer to it.
    const std::regex milestone("class=\"milestone\" data-uid=\"(\\d+)\" data-x=\"([-0-9.]+)\"");
    for (std::sregex_iterator it(svg.begin(), svg.end(), milestone), end; it != end; ++it) {
      found[std::stoi((*it)[1])] = {std::stod((*it)[2]), 0};
    }
    return found;
  }
  // The pattern fixes the order x, y, width, height, class, data-uid. If the drawing code writes
  // them in another order, nothing matches and the callers' size checks fail. The quote after the
  // kind keeps "bar" from matching a longer class name.
  const std::regex rect(
      "<rect x=\"([-0-9.]+)\" y=\"[-0-9.]+\" width=\"([-0-9.]+)\" height=\"[-0-9.]+\" class=\"" +
      kind + "\" data-uid=\"(\\d+)\"");
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
    found[std::stoi((*it)[3])] = {std::stod((*it)[1]), std::stod((*it)[2])};
  }
  return found;
}

// Dates stay ISO text, as in a plan's JSON. Level and dates choose the shape: a task followed by a
// deeper level is drawn as a summary, one that starts and finishes at the same moment as a
// milestone.
json task(int uid, int level, const std::string& start, const std::string& finish,
          const std::string& name = "Task") {
  return {
      {"uid", uid}, {"outlineLevel", level}, {"name", name}, {"start", start}, {"finish", finish}};
}

json project(const json& tasks) {
  return {{"name", "Plan.xml"}, {"fullName", "/plans/Plan.xml"}, {"tasks", tasks}};
}

TEST(GanttSvg, BarsSitWhereTheTasksDatesPutThem) {
  const json tasks = json::array({
      task(1, 1, "2025-03-03T08:00:00", "2025-03-21T17:00:00", "Phase"),
      task(2, 2, "2025-03-03T08:00:00", "2025-03-07T17:00:00"),
      task(3, 2, "2025-03-10T08:00:00", "2025-03-21T17:00:00"),
      task(4, 1, "2025-03-24T17:00:00", "2025-03-24T17:00:00", "Done"),
  });
  // The second member is the plan before a run; nullopt means there is nothing to compare with.
  const std::string svg = ganttSvg({{project(tasks), std::nullopt}});
  const double left = attribute(svg, "data-time-left");
  const double axisStart = attribute(svg, "data-axis-start");
  const double dayWidth = attribute(svg, "data-day-width");
  // One day before the first start to one day after the last finish, at most 28 pixels a day.
  EXPECT_EQ(axisStart, std::floor(serial("2025-03-03T08:00:00")) - 1);
  // Here the axis runs from 2 March to 26 March: the last finish, 24 March 17:00, is rounded up to
  // the 25th and one day is added. That makes 24 days, so a day is kTimeWidth / 24 pixels wide
  // unless that exceeds 28.
  const double days = std::ceil(serial("2025-03-24T17:00:00")) + 1 - axisStart;
  EXPECT_NEAR(dayWidth, std::min(28.0, kTimeWidth / days), 1e-6);
  // The expected pixel of a date. 3 March 08:00 lies one day and a third after the axis start, so
  // it falls 1.33 day widths right of the left edge.
  auto x = [&](const std::string& iso) { return left + (serial(iso) - axisStart) * dayWidth; };

  const std::map<int, Shape> summaries = shapes(svg, "summary"), bars = shapes(svg, "bar"),
                             milestones = shapes(svg, "milestone");
  ASSERT_EQ(summaries.size(), 1u);
  ASSERT_EQ(bars.size(), 2u);
  ASSERT_EQ(milestones.size(), 1u);
  for (const json& t : tasks) {
    const int uid = t["uid"];
    const double start = x(t["start"]), finish = x(t["finish"]);
    if (uid == 4) {
      EXPECT_NEAR(milestones.at(uid).x, start, 0.01);
      continue;
    }
    const Shape& shape = uid == 1 ? summaries.at(uid) : bars.at(uid);
    EXPECT_NEAR(shape.x, start, 0.01) << uid;
    // The right edge is the sum of two numbers read back from text, so it is allowed twice the
    // tolerance of the left edge.
    EXPECT_NEAR(shape.x + shape.width, finish, 0.02) << uid;
  }
  EXPECT_NE(svg.find("class=\"weekend\""), std::string::npos);
}

// Uid 1 is the same in both plans, uid 2 moves from 10 to 12 March, uid 3 exists only before and
// uid 4 only after. Two ghosts therefore are right: the unchanged and the added task must have
// none.
TEST(GanttSvg, MarksWhatARunAddedChangedAndRemoved) {
  const json before = project(json::array({
      task(1, 1, "2025-03-03T08:00:00", "2025-03-07T17:00:00"),
      task(2, 1, "2025-03-10T08:00:00", "2025-03-14T17:00:00"),
      task(3, 1, "2025-03-17T08:00:00", "2025-03-21T17:00:00", "Dropped"),
  }));
  const json after = project(json::array({
      task(1, 1, "2025-03-03T08:00:00", "2025-03-07T17:00:00"),
      task(2, 1, "2025-03-12T08:00:00", "2025-03-18T17:00:00"),
      task(4, 1, "2025-03-19T08:00:00", "2025-03-20T17:00:00", "Added"),
  }));
  // The order matters: the plan to draw comes first, the one it is compared with second. Swapped,
  // the added task would count as removed.
  const std::string svg = ganttSvg({{after, before}});
  const double left = attribute(svg, "data-time-left");
  const double axisStart = attribute(svg, "data-axis-start");
  const double dayWidth = attribute(svg, "data-day-width");
  auto x = [&](const std::string& iso) { return left + (serial(iso) - axisStart) * dayWidth; };
  const std::map<int, Shape> ghosts = shapes(svg, "ghost"), bars = shapes(svg, "bar");
  // The changed task: its bar at the new dates, its ghost at the old; the removed one a ghost.
  ASSERT_EQ(ghosts.size(), 2u);
  EXPECT_NEAR(ghosts.at(2).x, x("2025-03-10T08:00:00"), 0.01);
  EXPECT_NEAR(bars.at(2).x, x("2025-03-12T08:00:00"), 0.01);
  EXPECT_NEAR(ghosts.at(3).x, x("2025-03-17T08:00:00"), 0.01);
  EXPECT_EQ(bars.count(3), 0u);
  EXPECT_NE(svg.find(">+ Added<"), std::string::npos);
  // The three bytes are the minus sign U+2212 in UTF-8, not the ASCII hyphen.
  EXPECT_NE(svg.find(">\xE2\x88\x92 Dropped<"), std::string::npos);
  EXPECT_NE(svg.find(">~ Task<"), std::string::npos);
  EXPECT_NE(svg.find("old dates"), std::string::npos) << "a legend when changes are marked";
}

// The limit counts characters before escaping, with the ellipsis included: at 14, "Genehmigung W"
// gives 13 and the ellipsis is the 14th. "Odbiór" has 7 bytes but 6 characters, so it passes a
// limit of 6 whole.
TEST(GanttSvg, TextsAreEscapedCleanedAndCut) {
  struct Case {
    std::string text;
    size_t max;
    std::string svg;
  };
  const Case cases[] = {
      {"a&b<c>d\"e'f", 100, "a&amp;b&lt;c&gt;d&quot;e&#39;f"},
      {"line\nbreak\ttab", 100, "line break tab"},
      {"bell\x07 nul", 100, "bell\xEF\xBF\xBD nul"},
      {"bad \xFF byte", 100, "bad \xEF\xBF\xBD byte"},
      {"Genehmigung Wasserbeh\xC3\xB6rde", 14, "Genehmigung W\xE2\x80\xA6"},
      {"Odbi\xC3\xB3r", 6, "Odbi\xC3\xB3r"},
      {std::string("\xEF\xBF\xBE", 3), 100, "\xEF\xBF\xBD"},  // U+FFFE is no XML character
  };
  for (const Case& c : cases) EXPECT_EQ(svgText(c.text, c.max), c.svg) << c.text;
}

TEST(GanttSvg, HostileNamesStayText) {
  const std::string hostile = "</text><script>alert(1)</script><text>";
  json p =
      project(json::array({task(1, 1, "2025-03-03T08:00:00", "2025-03-07T17:00:00", hostile)}));
  p["name"] = hostile;
  p["fullName"] = "\"/><script>";
  const std::string svg = ganttSvg({{p, std::nullopt}});
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  // The name must still be there in escaped form; dropping it would satisfy the check above as
  // well.
  EXPECT_NE(svg.find("&lt;/text&gt;&lt;script&gt;"), std::string::npos);
}

TEST(GanttSvg, AnyScheduleGivesABoundedPicture) {
  // A thousand tasks over eight thousand years, and more rows than are drawn.
  json wide = json::array();
  for (int i = 1; i <= 1000; ++i) {
    // Task 1 alone stretches the axis back to 1900 and task 2 alone forward to 9999; the others
    // share one week.
    wide.push_back(task(i, 1, i == 1 ? "1900-01-01T08:00:00" : "2025-03-03T08:00:00",
                        i == 2 ? "9999-12-31T17:00:00" : "2025-03-07T17:00:00"));
  }
  const std::string svg = ganttSvg({{project(wide), std::nullopt}});
  EXPECT_LE(attribute(svg, "width"), 340 + kTimeWidth + 24);
  EXPECT_EQ(shapes(svg, "bar").size(), 1000u);
  // The range holds over 400000 weekends. Marking them one by one would break this limit by
  // itself, whatever the rows take.
  EXPECT_LT(svg.size(), 1000u * 1000u) << "about a kilobyte a row";

  json tall = json::array();
  // Seven rows beyond the limit, so that the number in the note below can be told from the total.
  for (int i = 1; i <= static_cast<int>(kMaxRows) + 7; ++i) {
    tall.push_back(task(i, 1, "2025-03-03T08:00:00", "2025-03-07T17:00:00"));
  }
  const std::string many = ganttSvg({{project(tall), std::nullopt}});
  EXPECT_EQ(shapes(many, "bar").size(), kMaxRows);
  EXPECT_NE(many.find("7 more rows not drawn"), std::string::npos);
}

}  // namespace
}  // namespace marlowick::cli
