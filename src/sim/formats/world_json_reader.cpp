// Reading worlds and documents into the State.
#include <set>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

#include "sim/faults/fault_reader.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/formats/project_json_reader.hpp"
#include "sim/formats/world_json.hpp"
#include "sim/model/errors.hpp"

namespace marlowick::sim {

using nlohmann::json;

namespace {

constexpr int32_t kFileError = 1004;  // as the project XML reader reports a document it cannot read

// Runs once every project of the world is read, so a task may insert a project that stands later
// in the list. Unlike loadInsertedDocuments, it treats a name that finds nothing as a fault of the
// world.
void resolveInsertions(State& state, const ProjectReader& reader) {
  for (const auto& insertion : reader.insertions) {
    TaskRow& task = *insertion.task;
    auto target = state.findProject(task.subproject, false);
    if (!target) badWorld(insertion.where, "no open project '" + task.subproject + "'");
    if (!State::canInsert(*task.project, *target)) {
      badWorld(insertion.where, "inserts a project that holds this one");
    }
    // Set before the next insertion is checked, so canInsert sees the insertions accepted so far.
    // The pointer is plain and does not keep the target alive.
    task.inserted = target.get();
  }
  state.structureChanged();
}

// Finds projects by name and their rows (not blank) by unique ID, each project indexed once.
class RowFinder {
 public:
  // Holds plain pointers into the state and indexes rows on first use, so a finder is meant for
  // one pass during which no project or row is added or removed.
  explicit RowFinder(const State& state) : state_(state) {}
  ProjectData* project(const std::string& name) {
    auto it = projects_.find(name);
    if (it == projects_.end()) {
      // A name that finds nothing is stored as null too, so asking for it again costs no second
      // search.
      it = projects_.emplace(name, state_.findProject(name, false).get()).first;
    }
    return it->second;
  }
  template <class Row>
  Row* row(ProjectData& project, std::vector<std::shared_ptr<Row>> ProjectData::* list,
           int64_t uid) {
    // Keyed by the project and not by its name, so a project asked for by two names shares one
    // index.
    auto& rows = index<Row>()[&project];
    if (rows.empty()) {
      for (const auto& r : project.*list) {
        // emplace keeps the first row when a unique ID occurs twice.
        if (!r->blank) rows.emplace(r->uid, r.get());
      }
    }
    auto it = rows.find(uid);
    return it == rows.end() ? nullptr : it->second;
  }

 private:
  template <class Row>
  using Index = std::unordered_map<const ProjectData*, std::unordered_map<int64_t, Row*>>;
  template <class Row>
  Index<Row>& index() {
    if constexpr (std::is_same_v<Row, TaskRow>)
      return tasks_;
    else
      return resources_;
  }

  const State& state_;
  std::unordered_map<std::string, ProjectData*> projects_;
  Index<TaskRow> tasks_;
  Index<ResourceRow> resources_;
};

// All at once, with the errors linking them one by one would give: the first fault in order.
void resolveOuterLinks(State& state, const ProjectReader& reader) {
  RowFinder finder(state);
  // Gets one entry for each outer link up to the first that names nothing, so an index here is
  // also an index into reader.outerLinks.
  std::vector<State::PendingLink> pending;
  std::string missing, where;  // the first link that names nothing, and what it misses
  for (const auto& link : reader.outerLinks) {
    ProjectData* project = finder.project(link.project);
    TaskRow* from = project ? finder.row(*project, &ProjectData::tasks, link.uid) : nullptr;
    if (!from) {
      where = placeOf(link.where, project ? "uid" : "project");
      missing = project ? "no such task" : "no open project '" + link.project + "'";
      break;
    }
    pending.push_back({from, link.to.get(), link.type, link.lag});
  }
  size_t refused = state.linkAll(pending, false);
  // A refused link stands before the one that names nothing, so it is reported first. With link 3
  // of 5 missing its task, pending holds links 0 to 2: a result of 1 blames link 1, and a result
  // of 3 lets the missing task be reported.
  if (refused < pending.size()) {
    badWorld(reader.outerLinks[refused].where, "the application would refuse this link");
  }
  if (!missing.empty()) badWorld(where, missing);
}

void markReachable(const ProjectData& p, std::set<const ProjectData*>& seen) {
  // A project already seen ends the descent, which keeps a project inserted in several places from
  // being walked again.
  if (!seen.insert(&p).second) return;
  for (const auto& t : p.tasks) {
    if (t->inserted) markReachable(*t->inserted, seen);
  }
}

// Needs task.inserted, so it must follow resolveInsertions. Being inserted is not enough by
// itself: the chain of insertions has to start at a project with a window, so two windowless
// projects, one inserted in the other, still fail.
void checkWindows(const State& state) {
  std::set<const ProjectData*> seen;
  for (const auto& p : state.projects) {
    if (p->window) markReachable(*p, seen);
  }
  for (size_t i = 0; i < state.projects.size(); ++i) {
    if (!seen.count(state.projects[i].get())) {
      badWorld("projects[" + std::to_string(i) + "].window",
               "a project without a window must be inserted in one that has a window");
    }
  }
}

// ["Master.mpp", 7]: a project's name or full file name, and a unique ID.
template <class Row>
std::shared_ptr<Row> selectedRow(RowFinder& finder, const json& item, const std::string& where,
                                 std::vector<std::shared_ptr<Row>> ProjectData::* rows) {
  if (!item.is_array() || item.size() != 2 || !item[0].is_string() ||
      !item[1].is_number_integer()) {
    badWorld(where, "expected [project name, unique ID]");
  }
  ProjectData* project = finder.project(item[0].get<std::string>());
  if (!project) badWorld(where, "no open project '" + item[0].get<std::string>() + "'");
  // The finder gives a plain pointer; shared_from_this joins the ownership the project's list
  // already has, where a new shared_ptr made from the pointer would delete the row a second time.
  if (Row* row = finder.row(*project, rows, item[1].get<int64_t>())) return row->shared_from_this();
  badWorld(where, "no row with that unique ID");
}

void readSelection(State& state, const json& selection) {
  const std::string where = "selection";
  checkObject(selection, where, {"tasks", "resources", "view"});
  // checkObject limits which keys may occur, and this limits them to one, so the branches below
  // need not settle a conflict between view and a list of rows.
  if (selection.size() != 1) badWorld(where, "expected one of tasks, resources, view");
  SelectionData& s = state.selection;
  // A view selects no rows. For "tasks" the kind is left as the state already has it.
  if (auto v = selection.find("view"); v != selection.end()) {
    std::string view = textOf(selection, "view", where);
    if (view == "none")
      s.kind = SelectionData::Kind::None;
    else if (view == "resources")
      s.kind = SelectionData::Kind::Resources;
    else if (view != "tasks")
      badWorld(placeOf(where, "view"), "expected none, tasks or resources");
    return;
  }
  bool tasks = selection.contains("tasks");
  // Set from the key and not from the rows, so an empty list still chooses between tasks and
  // resources. The rows keep the order of the list, duplicates included.
  s.kind = tasks ? SelectionData::Kind::Tasks : SelectionData::Kind::Resources;
  const json& list = listOf(selection, tasks ? "tasks" : "resources", where);
  RowFinder finder(state);
  for (size_t i = 0; i < list.size(); ++i) {
    std::string place =
        placeOf(where, tasks ? "tasks" : "resources") + "[" + std::to_string(i) + "]";
    if (tasks)
      s.tasks.push_back(selectedRow(finder, list[i], place, &ProjectData::tasks));
    else
      s.resources.push_back(selectedRow(finder, list[i], place, &ProjectData::resources));
  }
}

}  // namespace

bool leftInWorldText(const std::vector<std::optional<std::string_view>>& place) {
  // The middle step has no name because it enters an element of the projects list. The size is
  // tested first, which keeps the indexing within bounds.
  return place.size() == 3 && place[0] == "projects" && !place[1] && place[2] == "tasks";
}

std::shared_ptr<State> readWorld(const json& world, const std::string& baseDir,
                                 const std::vector<std::string_view>* lists) {
  auto state = std::make_shared<State>();
  // A null world gives a state that is not running and reads nothing else.
  if (world.is_null()) {
    state->running = false;
    return state;
  }
  checkObject(world, "", {"projects", "active", "selection", "fieldTitles", "visible", "faults"});
  state->visible = flagOf(world, "visible", "", true);
  ProjectReader reader(*state, baseDir);
  if (lists) reader.readListsFrom(*lists);
  if (auto titles = world.find("fieldTitles"); titles != world.end()) {
    reader.readTitles(*titles, "fieldTitles", state->fieldTitles);
  }
  const json& projects = listOf(world, "projects", "");
  for (size_t i = 0; i < projects.size(); ++i) {
    reader.read(projects[i], "projects[" + std::to_string(i) + "]", i);
  }
  // From here on the steps look across projects, so they wait until all are read; checkWindows in
  // turn depends on the insertions made here.
  resolveInsertions(*state, reader);
  resolveOuterLinks(*state, reader);
  checkWindows(*state);
  auto windows = state->windows();
  if (world.contains("active")) {
    std::string name = textOf(world, "active", "");
    state->active = state->findProject(name, true);
    if (!state->active) badWorld("active", "no open project '" + name + "' with a window");
  } else if (!windows.empty()) {
    // Without an "active" key the first project with a window is taken; if there is none, active
    // stays unset.
    state->active = windows.front();
  }
  if (auto s = world.find("selection"); s != world.end()) readSelection(*state, *s);
  if (auto f = world.find("faults"); f != world.end()) readFaults(state->counter, *f, "faults");
  return state;
}

std::shared_ptr<ProjectData> addDocument(State& state, const json& project, bool window,
                                         std::shared_ptr<const xml::Document> source) {
  ProjectReader reader(state, "");
  // Serves both as the index the new project is read under and as the mark that shows whether a
  // failed read had already added it.
  size_t before = state.projects.size();
  std::shared_ptr<ProjectData> p;
  try {
    p = reader.read(project, "", before, true);
  } catch (const std::invalid_argument& e) {
    // Removes the half-read project. Without the size test, a read that failed before adding
    // anything would discard a project loaded earlier.
    if (state.projects.size() > before) state.discard(state.projects.back());
    throw AutomationError(kFileError, std::string("The document cannot be loaded: ") + e.what());
  }
  p->window = window;
  p->source = std::move(source);
  loadInsertedDocuments(state, reader);
  return p;
}

// Lenient where resolveInsertions is strict: a file that cannot be loaded, or an insertion that
// canInsert refuses, leaves task.inserted unset and the document stays loaded.
void loadInsertedDocuments(State& state, const ProjectReader& reader) {
  for (const auto& insertion : reader.insertions) {
    TaskRow& task = *insertion.task;
    // Loaded projects are tried first, so a file already open is reused and not read again.
    auto target = state.findProject(task.subproject, false);
    if (!target) {
      try {
        target = loadDocumentFile(state, task.subproject, false);
      } catch (const AutomationError&) {
        continue;  // stays an inserted project that is not loaded
      }
    }
    if (State::canInsert(*task.project, *target)) task.inserted = target.get();
  }
  // Called once after the loop, when all insertions are settled, and also when none could be made.
  state.structureChanged();
}

}  // namespace marlowick::sim
