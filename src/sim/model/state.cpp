/*
 * Adds, removes, numbers and finds the project, task and resource rows of a State, and builds the
 * outlines its views read. Removal goes in two steps: rows are first marked dead and cut from
 * their links, then dropped from the lists that own them, so the raw pointers between rows still
 * hold while the marking runs. Outlines are built on first use and kept until a change of rows
 * drops them. How long a project stays loaded follows the inserted pointers, starting from the
 * projects with a window.
 */
#include "sim/model/state.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "common/dates.hpp"
#include "common/text.hpp"
#include "sim/model/documents.hpp"
#include "sim/model/errors.hpp"

namespace marlowick::sim {
namespace {

template <class T>
void eraseDead(std::vector<std::shared_ptr<T>>& rows) {
  std::erase_if(rows, [](const std::shared_ptr<T>& r) { return !r->alive; });
}

// Lists the project's rows depth first, each inserted project's rows right after the task that
// stands for it. Levels add up: a level 1 row of a project inserted at a level 2 task is listed at
// level 3. The path holds just the projects on the current branch, so one inserted at two places
// is listed twice, while one met again inside itself is not opened.
void expand(const ProjectData& project, int32_t base, std::vector<ViewEntry>& out,
            std::vector<const ProjectData*>& path) {
  for (const auto& row : project.tasks) {
    int32_t level = row->blank ? 0 : base + row->outlineLevel;
    out.push_back({row, level});
    const ProjectData* inner = row->blank ? nullptr : row->inserted;
    if (inner && inner->alive && std::find(path.begin(), path.end(), inner) == path.end()) {
      path.push_back(inner);
      expand(*inner, level, out, path);
      path.pop_back();
    }
  }
}

void markReachable(const ProjectData& from, std::set<const ProjectData*>& seen) {
  // A project already seen ends the walk, so shared or circular insertions are visited once.
  if (!seen.insert(&from).second) return;
  for (const auto& row : from.tasks) {
    if (row->inserted) markReachable(*row->inserted, seen);
  }
}

bool reaches(const ProjectData& from, const ProjectData& target,
             std::set<const ProjectData*>& seen) {
  if (&from == &target) return true;
  if (!seen.insert(&from).second) return false;
  for (const auto& row : from.tasks) {
    if (row->inserted && reaches(*row->inserted, target, seen)) return true;
  }
  return false;
}

// The dependency leaves the other task's list too, unless that task goes with its project.
void killTask(TaskRow& row) {
  // Marked dead before the walk over the dependencies: the check of other->alive then keeps a
  // dependency that leads back to this row from erasing out of the very list being walked.
  row.alive = false;
  row.inserted = nullptr;
  for (auto& d : row.dependencies) {
    d->alive = false;
    TaskRow* other = d->from == &row ? d->to : d->from;
    if (other->alive && other->project->alive) std::erase(other->dependencies, d);
  }
  row.dependencies.clear();
  for (auto& a : row.assignments) a->alive = false;
  row.assignments.clear();
}

void killProject(ProjectData& project) {
  // Marked dead before its tasks, so that killTask leaves alone the dependency lists of the other
  // tasks in this project, each of which is cleared in its own turn.
  project.alive = false;
  killTask(*project.summary);
  for (auto& t : project.tasks) killTask(*t);
  for (auto& r : project.resources) r->alive = false;
  for (auto& p : project.properties) p->alive = false;
}

// Needed after killTask or killProject, which only mark: the State's own dependency list and
// selection would otherwise go on holding dead rows.
void purge(State& state) {
  eraseDead(state.dependencies);
  eraseDead(state.selection.tasks);
  eraseDead(state.selection.resources);
}

// The level for a row to be added at this place: that of the first row from there on that is not
// blank, else of the nearest such row above, else 1. With levels 1, 2 and a blank row, adding at
// index 2 finds nothing below and gives 2.
int32_t levelAt(const ProjectData& project, size_t before) {
  for (size_t i = before; i < project.tasks.size(); ++i) {
    if (!project.tasks[i]->blank) return project.tasks[i]->outlineLevel;
  }
  for (size_t i = std::min(before, project.tasks.size()); i > 0; --i) {
    if (!project.tasks[i - 1]->blank) return project.tasks[i - 1]->outlineLevel;
  }
  return 1;
}

}  // namespace

Date defaultFinish(Date start) {
  constexpr double kLastSecond = 2958465.0 + 86399.0 / 86400.0;  // 9999-12-31 23:59:59
  Date finish = start;
  // Serials count days, so 9/24 is nine hours: a start at 08:00 finishes at 17:00, and one at
  // 20:00 on the last day is cut to 23:59:59. The inner max keeps the finish from falling before a
  // start that lies past that last second.
  finish.serial = std::min(start.serial + 9.0 / 24.0, std::max(start.serial, kLastSecond));
  return finish;
}

std::vector<ViewEntry> viewOf(const ProjectData& view) {
  std::vector<ViewEntry> out;
  out.reserve(view.tasks.size());
  std::vector<const ProjectData*> path{&view};
  expand(view, 0, out, path);
  return out;
}

// One pass: a row's parent is the nearest row above it (blank rows aside) of a lower level, and
// its children are the rows whose parent it is, one level deeper.
OutlineIndex::OutlineIndex(const ProjectData& view) : entries(viewOf(view)) {
  parent.assign(entries.size(), kNone);
  children.resize(entries.size());
  position.reserve(entries.size());
  std::vector<size_t> open;  // the rows above of strictly rising levels
  for (size_t i = 0; i < entries.size(); ++i) {
    // try_emplace keeps the first place when a project inserted twice lists the same row again.
    position.try_emplace(entries[i].row.get(), i);
    if (entries[i].row->blank) continue;
    const int32_t level = entries[i].level;
    while (!open.empty() && entries[open.back()].level >= level) open.pop_back();
    if (!open.empty()) {
      parent[i] = open.back();
      // A row that skips a level has a parent but is nobody's child. For levels 1, 3, 2 both later
      // rows get the first as parent, and only the level 2 row is among its children.
      if (entries[parent[i]].level + 1 == level) children[parent[i]].push_back(i);
    } else if (level == 1) {
      topLevel.push_back(i);
    }
    open.push_back(i);
  }
}

// A row of the viewed project is listed once, at its ID's place unless rows of an inserted
// project come before it, and a row of an inserted project never sits at its ID's place (its
// task and the rows above it in its own project come first): that place is looked at before the
// map, which in a large project is a cache miss or two away.
size_t OutlineIndex::find(const TaskRow& row) const {
  if (row.id >= 1) {
    const size_t guess = static_cast<size_t>(row.id) - 1;
    if (guess < entries.size() && entries[guess].row.get() == &row) return guess;
  }
  auto at = position.find(&row);
  return at == position.end() ? kNone : at->second;
}

bool State::listsOwnRowsOnly(const ProjectData& view) const {
  auto [at, added] = flat_.try_emplace(&view, true);
  if (added) {
    at->second = std::none_of(view.tasks.begin(), view.tasks.end(), [](const auto& row) {
      return !row->blank && row->inserted && row->inserted->alive;
    });
  }
  return at->second;
}

const std::vector<std::shared_ptr<TaskRow>>& State::subprojectRows(
    const ProjectData& project) const {
  // The reference given back stays good while other projects are looked up, as the map does not
  // move its elements, but ends with the next structureChanged().
  auto [at, added] = subprojectRows_.try_emplace(&project);
  if (added) {
    for (const auto& t : project.tasks) {
      if (!t->blank && !t->subproject.empty()) at->second.push_back(t);
    }
  }
  return at->second;
}

const OutlineIndex& State::outline(const ProjectData& view) const {
  std::unique_ptr<OutlineIndex>& index = outlines_[&view];
  if (!index) index = std::make_unique<OutlineIndex>(view);
  return *index;
}

std::shared_ptr<TaskRow> State::outlineParent(const TaskRow& row, const ProjectData& view) const {
  if (row.summary || row.blank) return nullptr;
  const OutlineIndex& index = outline(view);
  const size_t at = index.find(row);
  if (at == OutlineIndex::kNone) {
    // The lookup has already reached the row's own project, so giving up here also ends the
    // recursion below.
    if (&view == row.project) return nullptr;
    return outlineParent(row, *row.project);
  }
  const size_t parent = index.parent[at];
  return parent == OutlineIndex::kNone ? view.summary : index.entries[parent].row;
}

std::vector<std::shared_ptr<TaskRow>> State::outlineChildren(const TaskRow& row,
                                                             const ProjectData& view) const {
  std::vector<std::shared_ptr<TaskRow>> out;
  if (row.blank) return out;
  // The project summary task is not among the entries; its children are the top-level rows of its
  // own project, whatever the view.
  const OutlineIndex& index = outline(row.summary ? *row.project : view);
  const std::vector<size_t>* children = &index.topLevel;
  if (!row.summary) {
    const size_t at = index.find(row);
    if (at == OutlineIndex::kNone) {
      return &view == row.project ? out : outlineChildren(row, *row.project);
    }
    children = &index.children[at];
  }
  out.reserve(children->size());
  for (size_t i : *children) out.push_back(index.entries[i].row);
  return out;
}

std::vector<std::shared_ptr<ProjectData>> State::windows() const {
  std::vector<std::shared_ptr<ProjectData>> out;
  for (const auto& p : projects) {
    if (p->window) out.push_back(p);
  }
  return out;
}

std::shared_ptr<ProjectData> State::findProject(const std::string& nameOrPath,
                                                bool windowOnly) const {
  // A full name is the file's absolute, normalised name, however the path names it.
  const std::string keys[] = {upper(absoluteFileName(nameOrPath)), upper(nameOrPath)};
  // The full names of all projects are tried before any plain name, so a project matched by path
  // wins over an earlier one that merely has that text as its name.
  for (int pass = 0; pass < 2; ++pass) {
    const std::string& key = keys[pass];
    for (const auto& p : projects) {
      if (windowOnly && !p->window) continue;
      const std::string& own = pass == 0 ? p->fullName : p->name;
      if (own.empty() || nameOrPath.empty()) continue;
      if (upper(pass == 0 ? absoluteFileName(own) : own) == key) return p;
    }
  }
  return nullptr;
}

std::shared_ptr<ProjectData> State::newProject(const std::string& name,
                                               const std::string& fullName) {
  auto p = std::make_shared<ProjectData>();
  p->name = name;
  p->fullName = fullName;
  p->start = fromParts(kDefaultProjectStart);
  p->finish = fromParts(kDefaultProjectFinish);
  p->summary = std::make_shared<TaskRow>();
  p->summary->summary = true;
  p->summary->project = p.get();
  p->summary->outlineLevel = 0;
  p->summary->start = p->start;
  p->summary->finish = p->finish;
  return p;
}

void State::closeProject(const std::shared_ptr<ProjectData>& project) {
  // Listed while the project still has its window, so that its place is known. With windows A, B,
  // C, closing an active B makes C active (index 1 of A, C), and closing an active C makes B
  // active (index 2 cut to 1).
  auto open = windows();
  auto at = std::find(open.begin(), open.end(), project);
  project->window = false;
  if (active == project) {
    size_t index = static_cast<size_t>(at - open.begin());
    if (at != open.end()) open.erase(at);
    active = open.empty() ? nullptr : open[std::min(index, open.size() - 1)];
  }
  collect();
}

void State::collect() {
  // Mark and sweep from the projects with a window. All that a kept project inserts is kept as
  // well, so no inserted pointer of a kept row is left leading to a dropped project.
  std::set<const ProjectData*> seen;
  for (const auto& p : projects) {
    if (p->window) markReachable(*p, seen);
  }
  for (const auto& p : projects) {
    if (!seen.count(p.get())) killProject(*p);
  }
  eraseDead(projects);
  purge(*this);
  structureChanged();
}

void State::discard(const std::shared_ptr<ProjectData>& project) {
  killProject(*project);
  // The inserted pointers own nothing, so they are cleared before eraseDead can free the project.
  // Projects that this one inserted are not dropped here; a later collect() does that when no
  // window reaches them.
  for (const auto& p : projects) {
    for (const auto& t : p->tasks) {
      if (t->inserted == project.get()) t->inserted = nullptr;
    }
  }
  eraseDead(projects);
  purge(*this);
  structureChanged();
}

std::shared_ptr<TaskRow> State::addTask(ProjectData& project, const std::string& name,
                                        size_t before) {
  before = std::min(before, project.tasks.size());
  auto row = std::make_shared<TaskRow>();
  row->project = &project;
  row->uid = project.nextTaskUid++;
  row->name = name;
  // Taken before the insertion, while the index still names the row that the new one will push
  // down.
  row->outlineLevel = levelAt(project, before);
  row->start = project.start;
  row->finish = defaultFinish(project.start);
  project.tasks.insert(project.tasks.begin() + static_cast<std::ptrdiff_t>(before), row);
  // Only the rows from the new one on move: appending renumbers one row.
  for (size_t i = before; i < project.tasks.size(); ++i) {
    // IDs come before the WBS codes, because renumberWbsOf finds the row through its ID.
    project.tasks[i]->id = static_cast<int32_t>(i + 1);
  }
  // A row added at the end moves no other row's outline number.
  if (before + 1 == project.tasks.size()) {
    renumberWbsOf(project, *row);
  } else {
    renumberWbs(project);
  }
  rowAdded();
  return row;
}

void State::deleteTask(TaskRow& row) {
  // Kept apart from the row, which may be freed once eraseDead has run; nothing below that call
  // may use the row. Its ID must be its current place, since the rows to delete are found from it.
  ProjectData& project = *row.project;
  auto& rows = project.tasks;
  size_t i = static_cast<size_t>(row.id - 1);
  size_t end = i + 1;
  if (!row.blank) {
    // Takes the deeper rows that follow, with blank rows between them, and then gives back the
    // blank ones at the end. For levels 1, 2, blank, 1, deleting the first row removes two rows
    // and keeps the blank one.
    while (end < rows.size() && (rows[end]->blank || rows[end]->outlineLevel > row.outlineLevel)) {
      ++end;
    }
    while (end > i + 1 && rows[end - 1]->blank) --end;
  }
  for (size_t j = i; j < end; ++j) killTask(*rows[j]);
  eraseDead(rows);
  renumber(project);
  renumberWbs(project);
  purge(*this);
  // The deleted rows may have been the last to insert some project, which is dropped now; this
  // also clears the kept outlines.
  collect();
}

std::shared_ptr<ResourceRow> State::addResource(ProjectData& project, const std::string& name,
                                                size_t before) {
  before = std::min(before, project.resources.size());
  auto row = std::make_shared<ResourceRow>();
  row->project = &project;
  row->uid = project.nextResourceUid++;
  row->name = name;
  project.resources.insert(project.resources.begin() + static_cast<std::ptrdiff_t>(before), row);
  for (size_t i = before; i < project.resources.size(); ++i) {
    project.resources[i]->id = static_cast<int32_t>(i + 1);
  }
  return row;
}

void State::deleteResource(ResourceRow& row) {
  ProjectData& project = *row.project;
  // Assignments point at the resource without owning it, so they are removed from every task
  // before the resource row can be freed.
  for (auto& t : project.tasks) {
    for (auto& a : t->assignments) {
      if (a->resource == &row) a->alive = false;
    }
    eraseDead(t->assignments);
  }
  row.alive = false;
  eraseDead(project.resources);
  renumber(project);
  purge(*this);
}

namespace {

// The counters of the levels down to a row, as its outline number ("1.2.3").
void appendOutlineNumber(const std::vector<int32_t>& counters, std::string& out) {
  for (int32_t c : counters) {
    // No dot goes before the first number only because the text is empty at the start, so callers
    // must pass an empty one.
    if (!out.empty()) out += '.';
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, c).ptr;
    out.append(digits, end);
  }
}

}  // namespace

std::vector<std::string> outlineNumbers(const ProjectData& project) {
  std::vector<std::string> out;
  std::vector<int32_t> counters;
  for (const auto& t : project.tasks) {
    if (t->blank) {
      out.emplace_back();
      continue;
    }
    // Cutting the counters forgets the deeper levels, and growing them starts new levels at 0.
    // Levels 1, 2, 2, 1 give 1, 1.1, 1.2, 2, and a skipped level shows as 0: levels 1, 3 give 1,
    // 1.0.1.
    counters.resize(static_cast<size_t>(std::max(t->outlineLevel, 1)), 0);
    ++counters.back();
    std::string number;
    appendOutlineNumber(counters, number);
    out.push_back(std::move(number));
  }
  return out;
}

// Each row's outline number is made in one buffer and compared, with no text kept per row.
void OutlineWbs::add(const TaskRow& row) {
  // The first code that differs settles the answer, and later rows are no longer counted.
  if (row.blank || !all_) return;
  counters_.resize(static_cast<size_t>(std::max(row.outlineLevel, 1)), 0);
  ++counters_.back();
  number_.clear();
  appendOutlineNumber(counters_, number_);
  all_ = row.wbs == number_;
  any_ = true;
}

bool hasOutlineWbs(const ProjectData& project) {
  OutlineWbs wbs;
  for (const auto& t : project.tasks) wbs.add(*t);
  return wbs.holds();
}

void State::renumberWbs(ProjectData& project) {
  if (!project.wbsFromOutline) return;
  std::vector<std::string> numbers = outlineNumbers(project);
  // Blank rows have an empty entry in numbers, so both lists share one index.
  for (size_t i = 0; i < project.tasks.size(); ++i) {
    if (!project.tasks[i]->blank) project.tasks[i]->wbs = numbers[i];
  }
}

// While the codes are generated, the code of the row before that is not blank is its outline
// number, whose parts are the counters of the levels down to it: the row's own number goes on
// from them, as outlineNumbers counts. A code that is not such a number, or a row that is not at
// its place, has all counted again.
void State::renumberWbsOf(ProjectData& project, TaskRow& row) {
  if (!project.wbsFromOutline || row.blank) return;
  const size_t index = positionIn(project.tasks, row);
  if (index == project.tasks.size()) return renumberWbs(project);
  size_t before = index;
  while (before > 0 && project.tasks[before - 1]->blank) --before;
  std::vector<int32_t> counters;
  if (before > 0) {
    const std::string& code = project.tasks[before - 1]->wbs;
    // Reads "1.2" as the parts 1 and 2. The loop also runs when at equals the size, so an empty
    // code or one ending in a dot meets an empty part, fails to parse and leads to the full count,
    // as does the 0 of a skipped level.
    for (size_t at = 0; at <= code.size();) {
      const size_t dot = std::min(code.find('.', at), code.size());
      int32_t part = 0;
      const auto [end, error] = std::from_chars(code.data() + at, code.data() + dot, part);
      if (error != std::errc() || end != code.data() + dot || part < 1) return renumberWbs(project);
      counters.push_back(part);
      at = dot + 1;
    }
  }
  // After 1.2.3, a level 2 row gets 1.3 and a level 4 row gets 1.2.3.1.
  counters.resize(static_cast<size_t>(std::max(row.outlineLevel, 1)), 0);
  ++counters.back();
  row.wbs.clear();
  appendOutlineNumber(counters, row.wbs);
}

void State::renumber(ProjectData& project) {
  int32_t id = 0;
  for (auto& t : project.tasks) t->id = ++id;
  renumberResources(project);
}

void State::renumberResources(ProjectData& project) {
  int32_t id = 0;
  for (auto& r : project.resources) r->id = ++id;
}

void State::unassign(AssignmentRow& assignment) {
  assignment.alive = false;
  // This may free the assignment when nothing else holds it, so callers must not rely on it
  // afterwards.
  eraseDead(assignment.task->assignments);
}

bool State::canInsert(const ProjectData& master, const ProjectData& inserted) {
  std::set<const ProjectData*> seen;
  // Asked from the other side: if the inserted project is the master or already leads to it, the
  // new row would close a circle. With A inserted in B, B cannot go into A.
  return !reaches(inserted, master, seen);
}

std::shared_ptr<TaskRow> State::insertProject(ProjectData& master, ProjectData& inserted,
                                              const std::string& path) {
  // Checked before any row is added, so a refusal leaves the master as it was.
  if (!canInsert(master, inserted)) invalidArgument();
  auto row = addTask(master, inserted.name, master.tasks.size());
  row->outlineLevel = 1;
  row->start = inserted.start;
  row->finish = inserted.finish;
  row->subproject = path;
  row->inserted = &inserted;
  // addTask dropped only the outlines, as for a plain row. This row inserts a project, so the kept
  // subproject lists and own-rows-only answers must go too.
  structureChanged();
  return row;
}

}  // namespace marlowick::sim
