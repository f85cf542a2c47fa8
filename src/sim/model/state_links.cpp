// Dependencies between tasks: the links the application refuses (to the task itself, to or from
// a summary task of the project or a blank row, between a task and its own subtask, circular
// ones), one link at a time as TaskDependencies.Add makes them, and many at once as a world or a
// document brings them. Each task keeps its own dependencies, so every check looks only at the
// tasks it concerns.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "sim/model/errors.hpp"
#include "sim/model/state.hpp"

namespace marlowick::sim {
namespace {

using Rows = std::vector<std::shared_ptr<TaskRow>>;

// True when the row is a subtask of the other, at any depth: it and every row between them
// (blank rows aside) lie deeper than the other.
bool subtaskByRowsBetween(const TaskRow& ancestor, const TaskRow& row) {
  const Rows& rows = row.project->tasks;
  size_t a = positionIn(rows, ancestor), r = positionIn(rows, row);
  if (a >= r || r >= rows.size() || row.outlineLevel <= ancestor.outlineLevel) return false;
  for (size_t i = a + 1; i < r; ++i) {
    if (!rows[i]->blank && rows[i]->outlineLevel <= ancestor.outlineLevel) return false;
  }
  return true;
}

// Where each of a project's own rows sits in its outline: the subtasks of the row at position i
// are the rows after it, up to end[i]. Inserted projects' rows sit below their own subtasks and
// never come between a row and its outline parent, so the project's own rows say it all.
class OutlineSpans {
 public:
  explicit OutlineSpans(const ProjectData& project) : rows_(project.tasks), end_(rows_.size()) {
    std::vector<size_t> open;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i]->blank) continue;
      while (!open.empty() && rows_[open.back()]->outlineLevel >= rows_[i]->outlineLevel) {
        end_[open.back()] = i;
        open.pop_back();
      }
      open.push_back(i);
    }
    for (size_t i : open) end_[i] = rows_.size();
  }

  // True when the row is a subtask of the other, at any depth.
  bool contains(const TaskRow& ancestor, const TaskRow& row) const {
    size_t a = positionIn(rows_, ancestor), r = positionIn(rows_, row);
    return a < r && r < rows_.size() && r < end_[a];
  }

 private:
  const Rows& rows_;
  std::vector<size_t> end_;
};

// Whether one task is the other's subtask. One link alone looks at the rows between its tasks; a
// batch of links measures the outline of each project it touches once, unless its tasks lie a
// few rows apart (a schedule's links mostly do): those few rows are at hand, where measuring the
// outline reads every row of a large project once more.
class OutlineCache {
 public:
  explicit OutlineCache(bool batch) : batch_(batch) {}
  bool related(const TaskRow& a, const TaskRow& b) {
    if (a.project != b.project) return false;
    if (!batch_ || near(a, b)) return subtaskByRowsBetween(a, b) || subtaskByRowsBetween(b, a);
    auto it = spans_.find(a.project);
    if (it == spans_.end()) it = spans_.emplace(a.project, OutlineSpans(*a.project)).first;
    return it->second.contains(a, b) || it->second.contains(b, a);
  }

 private:
  static constexpr size_t kNear = 4;
  static bool near(const TaskRow& a, const TaskRow& b) {
    const Rows& rows = a.project->tasks;
    const size_t i = positionIn(rows, a), j = positionIn(rows, b);
    return i < rows.size() && j < rows.size() && (i < j ? j - i : i - j) <= kNear;
  }

  bool batch_;
  std::unordered_map<const ProjectData*, OutlineSpans> spans_;
};

// Refused whatever else is linked: a type out of range, a link to itself, summary or blank ends.
bool refusedEnds(const TaskRow& from, const TaskRow& to, int32_t type) {
  return type < 0 || type > 3 || &from == &to || from.summary || to.summary || from.blank ||
         to.blank;
}

// A link is in the lists of both its tasks: the shorter one is looked through, so that a task
// linked to thousands (a start milestone) does not make each of its links cost thousands.
std::shared_ptr<DependencyRow> existing(const TaskRow& from, const TaskRow& to) {
  const auto& shorter =
      from.dependencies.size() <= to.dependencies.size() ? from.dependencies : to.dependencies;
  for (const auto& d : shorter) {
    if (d->alive && d->from == &from && d->to == &to) return d;
  }
  return nullptr;
}

// True when a chain of dependencies leads from one task to the other. It searches forward from
// the one and backward from the other in turns, so a search costs what the smaller side costs.
bool follows(const TaskRow* from, const TaskRow* to) {
  if (from == to) return true;
  std::vector<const TaskRow*> ahead{from}, behind{to};
  std::unordered_set<const TaskRow*> reached{from}, reaching{to};
  auto step = [](std::vector<const TaskRow*>& work, std::unordered_set<const TaskRow*>& mine,
                 const std::unordered_set<const TaskRow*>& theirs, bool forward) {
    const TaskRow* t = work.back();
    work.pop_back();
    for (const auto& d : t->dependencies) {
      if (!d->alive || (forward ? d->from : d->to) != t) continue;
      const TaskRow* next = forward ? d->to : d->from;
      if (theirs.count(next)) return true;
      if (mine.insert(next).second) work.push_back(next);
    }
    return false;
  };
  while (!ahead.empty() && !behind.empty()) {
    if (step(ahead, reached, reaching, true) || step(behind, reaching, reached, false)) return true;
  }
  return false;
}

// The place of each task among those a search reached, by address: open addressing in one
// array, which a search of a hundred thousand tasks fills without an allocation per task.
class TaskIndex {
 public:
  explicit TaskIndex(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
  }
  // The task's place, and whether it was added now (with the next place).
  std::pair<size_t, bool> emplace(const TaskRow* task, size_t next) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = find(task);
    if (slot.task) return {slot.place, false};
    slot = {task, next};
    ++count_;
    return {next, true};
  }

 private:
  struct Slot {
    const TaskRow* task = nullptr;
    size_t place = 0;
  };
  Slot& find(const TaskRow* task) {
    const size_t mask = slots_.size() - 1;
    const uint64_t hash = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(task)) *
                          0x9E3779B97F4A7C15ULL;  // the high bits mix all of the address
    size_t i = static_cast<size_t>(hash >> 32) & mask;
    while (slots_[i].task && slots_[i].task != task) i = (i + 1) & mask;
    return slots_[i];
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.task) find(s.task) = s;
    }
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// True when the dependencies that `counts` admits form a circle among the tasks reached from
// the given ones. Only what those tasks reach is looked at: any circle through them lies there.
// A topological sort (Kahn's) of that part leaves a task unsorted when there is one.
template <class Counts>
bool circular(const std::vector<const TaskRow*>& starts, Counts counts) {
  TaskIndex node(starts.size());
  std::vector<const TaskRow*> tasks;
  tasks.reserve(starts.size());
  auto reach = [&](const TaskRow* t) {
    auto [at, added] = node.emplace(t, tasks.size());
    if (added) tasks.push_back(t);
    return at;
  };
  for (const TaskRow* t : starts) reach(t);
  // The tasks each one leads to, one task's after another's: those of task i from first[i].
  std::vector<size_t> first, next;
  first.reserve(tasks.size() + 1);
  for (size_t i = 0; i < tasks.size(); ++i) {
    first.push_back(next.size());
    for (const auto& d : tasks[i]->dependencies) {
      if (d->from != tasks[i] || !d->alive || !counts(*d)) continue;
      next.push_back(reach(d->to));
    }
  }
  first.push_back(next.size());
  std::vector<size_t> indegree(tasks.size());
  for (size_t n : next) ++indegree[n];
  std::vector<size_t> ready;
  for (size_t i = 0; i < tasks.size(); ++i) {
    if (indegree[i] == 0) ready.push_back(i);
  }
  size_t sorted = 0;
  while (!ready.empty()) {
    size_t n = ready.back();
    ready.pop_back();
    ++sorted;
    for (size_t e = first[n]; e < first[n + 1]; ++e) {
      if (--indegree[next[e]] == 0) ready.push_back(next[e]);
    }
  }
  return sorted < tasks.size();
}

// True when every live dependency of every row of the project goes forward, from a row to a later
// one of the project: no circle can pass through its rows then. One pass over the rows in order,
// where a search for circles looks its tasks up one by one.
bool onlyForward(const ProjectData& project) {
  const Rows& rows = project.tasks;
  for (size_t i = 0; i < rows.size(); ++i) {
    for (const auto& d : rows[i]->dependencies) {
      if (!d->alive) continue;
      if (d->from->project != &project || d->to->project != &project) return false;
      size_t from = positionIn(rows, *d->from), to = positionIn(rows, *d->to);
      if (from >= to || to >= rows.size()) return false;
    }
  }
  return true;
}

// Whether the dependencies a batch adds all go forward, each from a row of one project to a later
// row of it, seen as each is added, while its rows are at hand. Then none of them closes a circle
// when they are all there is, or when every other dependency of the project goes forward too.
class ForwardLinks {
 public:
  void add(const TaskRow& from, const TaskRow& to) {
    if (!forward_) return;
    if (!project_) project_ = from.project;
    const Rows& rows = project_->tasks;
    const size_t a = positionIn(rows, from), b = positionIn(rows, to);
    forward_ = from.project == project_ && to.project == project_ && a < b && b < rows.size();
  }
  // before: the dependencies there were before the batch.
  bool noCircle(size_t before) const {
    return forward_ && (!project_ || before == 0 || onlyForward(*project_));
  }

 private:
  const ProjectData* project_ = nullptr;
  bool forward_ = true;
};

}  // namespace

std::vector<std::shared_ptr<DependencyRow>> State::dependenciesOf(const TaskRow& row) const {
  std::vector<std::shared_ptr<DependencyRow>> out;
  for (const auto& d : row.dependencies) {
    if (d->alive) out.push_back(d);
  }
  return out;
}

namespace {

std::shared_ptr<DependencyRow> addDependency(State& state, TaskRow& from, TaskRow& to, int32_t type,
                                             Variant lag) {
  auto d = std::make_shared<DependencyRow>();
  d->from = &from;
  d->to = &to;
  d->type = type;
  d->lag = std::move(lag);
  state.dependencies.push_back(d);
  from.dependencies.push_back(d);
  to.dependencies.push_back(d);
  return d;
}

// One link as link() makes it; null when the application refuses it.
std::shared_ptr<DependencyRow> linkOne(State& state, TaskRow& from, TaskRow& to, int32_t type,
                                       Variant lag, OutlineCache& outlines) {
  if (refusedEnds(from, to, type)) return nullptr;
  if (auto d = existing(from, to)) {
    d->type = type;
    d->lag = std::move(lag);
    return d;
  }
  if (follows(&to, &from) || outlines.related(from, to)) return nullptr;
  return addDependency(state, from, to, type, std::move(lag));
}

}  // namespace

std::shared_ptr<DependencyRow> State::link(TaskRow& from, TaskRow& to, int32_t type, Variant lag) {
  OutlineCache outlines(false);
  auto d = linkOne(*this, from, to, type, std::move(lag), outlines);
  if (!d) invalidArgument();
  return d;
}

// The links are made without the search for circles first. When they all go forward in one
// project (as a schedule's mostly do) no circle can form; otherwise, in the usual case, where none
// is circular, one topological sort of what they reach shows it. Otherwise the first circular link
// is found by halving (a circle, once formed, stays) or, when refused links are left out, by making
// the links again one at a time.
size_t State::linkAll(std::vector<PendingLink>& links, bool skipRefused) {
  OutlineCache outlines(true);
  const size_t before = dependencies.size();
  // Room for every link at once, so that a large document's list is not copied as it grows;
  // never less than twice the room there was, so that many small batches still grow it by
  // doubling.
  if (before + links.size() > dependencies.capacity()) {
    dependencies.reserve(std::max(before + links.size(), dependencies.capacity() * 2));
  }
  std::vector<size_t> madeBy;  // for each dependency added, the link that added it
  ForwardLinks forward;
  size_t refused = links.size();
  for (size_t i = 0; i < links.size() && refused == links.size(); ++i) {
    PendingLink& l = links[i];
    if (refusedEnds(*l.from, *l.to, l.type)) {
      if (!skipRefused) refused = i;
    } else if (auto d = existing(*l.from, *l.to)) {
      d->type = l.type;
      d->lag = l.lag;
    } else if (outlines.related(*l.from, *l.to)) {
      if (!skipRefused) refused = i;
    } else {
      addDependency(*this, *l.from, *l.to, l.type, l.lag);
      forward.add(*l.from, *l.to);
      madeBy.push_back(i);
    }
  }
  if (forward.noCircle(before)) return refused;
  std::vector<const TaskRow*> starts;
  starts.reserve(dependencies.size() - before);
  for (size_t j = before; j < dependencies.size(); ++j) starts.push_back(dependencies[j]->from);
  if (!circular(starts, [](const DependencyRow&) { return true; })) return refused;
  // The dependencies added here, in order; those before them form no circle.
  std::unordered_map<const DependencyRow*, size_t> order;
  order.reserve(dependencies.size() - before);
  for (size_t j = before; j < dependencies.size(); ++j) {
    order.emplace(dependencies[j].get(), j - before);
  }
  auto firstOf = [&](size_t count) {
    return [&order, count](const DependencyRow& d) {
      auto it = order.find(&d);
      return it == order.end() || it->second < count;
    };
  };
  if (!skipRefused) {
    size_t low = 1, high = madeBy.size();  // the first `high` added ones form a circle
    while (low < high) {
      size_t mid = low + (high - low) / 2;
      if (circular(starts, firstOf(mid)))
        high = mid;
      else
        low = mid + 1;
    }
    return madeBy[high - 1];
  }
  for (size_t j = before; j < dependencies.size(); ++j) {
    DependencyRow& d = *dependencies[j];
    d.alive = false;
    std::erase(d.from->dependencies, dependencies[j]);
    std::erase(d.to->dependencies, dependencies[j]);
  }
  dependencies.resize(before);
  for (PendingLink& l : links) linkOne(*this, *l.from, *l.to, l.type, l.lag, outlines);
  return links.size();
}

void State::unlink(DependencyRow& dependency) {
  dependency.alive = false;
  auto self = [&](const std::shared_ptr<DependencyRow>& d) { return d.get() == &dependency; };
  std::erase_if(dependency.from->dependencies, self);
  std::erase_if(dependency.to->dependencies, self);
  std::erase_if(dependencies, [](const auto& d) { return !d->alive; });
}

}  // namespace marlowick::sim
