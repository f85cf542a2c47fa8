/*
 * Turns project JSON into the rows, links and change marks of a chart. chartSection makes one row
 * per entry of "tasks", so row i and task i belong together, and link and mark rely on that. mark
 * must run last because it appends rows for removed tasks, which have no entry in the present
 * list. chartedProjects pairs each project with its earlier state; having one is what makes
 * chartSection call mark.
 */
#include "cli/gantt_rows.hpp"

#include <algorithm>
#include <map>

#include "common/dates.hpp"

namespace marlowick::cli {
namespace {

using nlohmann::json;

const json& listOf(const json& object, const char* key) {
  // The function returns a reference, so a missing key or a value that is no array needs a lasting
  // empty list to refer to.
  static const json none = json::array();
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : none;
}

std::string textOf(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

int64_t integerOf(const json& object, const char* key, int64_t otherwise) {
  auto it = object.find(key);
  // Only JSON integers count; 3.5 or "3" gives the fallback.
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : otherwise;
}

std::optional<double> dateOf(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  auto date = parseIsoDate(it->get<std::string>());
  if (!date) return std::nullopt;
  return date->serial;
}

ChartRow rowOf(const json& task) {
  ChartRow row;
  row.uid = integerOf(task, "uid", 0);
  row.blank = task.value("blank", false);
  row.name = textOf(task, "name");
  // Clamped while still 64 bits wide, so a huge value cannot wrap when narrowed: 5000000000
  // becomes 100. A missing level counts as 1.
  row.level = static_cast<int>(std::clamp<int64_t>(integerOf(task, "outlineLevel", 1), 0, 100));
  row.start = dateOf(task, "start");
  row.finish = dateOf(task, "finish");
  row.percent =
      static_cast<int>(std::clamp<int64_t>(integerOf(task, "percentComplete", 0), 0, 100));
  return row;
}

// Summaries and milestones: a row is a summary when the next row that is not blank is deeper.
void shape(std::vector<ChartRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].blank) continue;
    size_t next = i + 1;
    while (next < rows.size() && rows[next].blank) ++next;
    // Levels 1, blank, 2 make the first row a summary; levels 1, blank, 1 do not. The last row
    // that is not blank has nothing after it and is no summary.
    rows[i].summary = next < rows.size() && rows[next].level > rows[i].level;
    // start is tested first because two empty dates compare equal, and a task without dates would
    // pass for a milestone.
    rows[i].milestone = !rows[i].summary && rows[i].start && rows[i].start == rows[i].finish;
  }
}

// What the run did to each row, compared with the project before it.
void mark(ChartSection& section, const json& after, const json& before) {
  // Holds pointers into before, which must outlive the map; no task is copied.
  std::map<int64_t, const json*> old;
  for (const json& task : listOf(before, "tasks")) {
    if (task.is_object()) old[integerOf(task, "uid", 0)] = &task;
  }
  const json& tasks = listOf(after, "tasks");
  for (size_t i = 0; i < section.rows.size(); ++i) {
    ChartRow& row = section.rows[i];
    auto it = old.find(row.uid);
    if (it == old.end()) {
      row.mark = ChartRow::Mark::Added;
      continue;
    }
    const json& was = *it->second;
    // What is still in the map after the loop has no row any more, which is how removed tasks are
    // found below.
    old.erase(it);
    // The whole task is compared, so a difference in a field that has no place in ChartRow marks
    // the row as changed too.
    if (was == tasks[i]) continue;
    row.mark = ChartRow::Mark::Changed;
    ChartRow earlier = rowOf(was);
    // The earlier dates are kept only when one of them moved; a mere renaming gets the mark
    // without a ghost.
    if (earlier.start != row.start || earlier.finish != row.finish) {
      row.ghostStart = earlier.start;
      row.ghostFinish = earlier.finish;
    }
  }
  // Walks the earlier list again instead of the map, so that removed tasks are appended in their
  // old task order, not by uid.
  for (const json& task : listOf(before, "tasks")) {
    if (!task.is_object() || !old.count(integerOf(task, "uid", 0))) continue;
    ChartRow row = rowOf(task);
    row.mark = ChartRow::Mark::Removed;
    // The dates move to the ghost fields and the row's own are cleared, since the task no longer
    // has a present position.
    row.ghostStart = row.start;
    row.ghostFinish = row.finish;
    row.start.reset();
    row.finish.reset();
    section.rows.push_back(std::move(row));
  }
}

void link(ChartSection& section, const json& project) {
  std::map<int64_t, size_t> rowOfUid;
  const json& tasks = listOf(project, "tasks");
  for (size_t i = 0; i < tasks.size(); ++i) {
    // The first task with a uid keeps it; try_emplace ignores a later duplicate. The map is filled
    // before links are sought, because a predecessor may stand further down the list.
    if (tasks[i].is_object()) rowOfUid.try_emplace(integerOf(tasks[i], "uid", 0), i);
  }
  for (size_t i = 0; i < tasks.size(); ++i) {
    if (!tasks[i].is_object()) continue;
    for (const json& predecessor : listOf(tasks[i], "predecessors")) {
      if (!predecessor.is_object() || predecessor.contains("project"))
        continue;  // drawn in its own project
      // A predecessor without an integer uid is looked up as -1; one that matches no task gets no
      // link.
      auto from = rowOfUid.find(integerOf(predecessor, "uid", -1));
      if (from == rowOfUid.end()) continue;
      // A missing type counts as 1 and others are forced into 0 to 3, so 7 becomes 3.
      const int type =
          static_cast<int>(std::clamp<int64_t>(integerOf(predecessor, "type", 1), 0, 3));
      section.links.push_back({from->second, i, type});
    }
  }
}

}  // namespace

ChartSection chartSection(const ChartProject& chart) {
  ChartSection section;
  const json& project = chart.project;
  section.title = textOf(project, "name");
  section.file = textOf(project, "fullName");
  for (const json& task : listOf(project, "tasks")) {
    ChartRow blank;
    blank.blank = true;
    // An entry that is no object still gets a blank row; skipping it would shift the later rows
    // against their tasks.
    section.rows.push_back(task.is_object() ? rowOf(task) : blank);
  }
  shape(section.rows);
  link(section, project);
  if (chart.before) {
    section.marked = true;
    mark(section, project, *chart.before);
  }
  return section;
}

std::vector<ChartProject> chartedProjects(const ScheduleSnapshot& before,
                                          const ScheduleSnapshot& after) {
  std::vector<ChartProject> charts;
  for (const auto& project : after.projects) {
    if (!project.data.value("window", true)) continue;
    ChartProject chart{project.data, std::nullopt};
    // A project with no earlier state keeps before empty and is charted without marks.
    if (const nlohmann::json* old = earlierProject(before, project)) chart.before = *old;
    charts.push_back(std::move(chart));
  }
  return charts;
}

}  // namespace marlowick::cli
