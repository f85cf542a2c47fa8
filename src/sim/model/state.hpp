#pragma once
// The simulated application's data: the loaded projects with their ordered task and resource
// rows, dependencies, assignments, custom document properties, the active project, the
// selection and the custom field titles. The automation objects (objects.hpp) are thin views on
// these rows; they keep the State and the rows they show alive, and the rows never point back at
// them, so nothing forms a reference cycle. A row or project that has been deleted or closed is
// marked dead, and every view on it fails.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/dates.hpp"
#include "common/variant.hpp"
#include "sim/faults/call_counter.hpp"
#include "sim/model/calendar.hpp"
#include "sim/model/disk.hpp"
#include "sim/model/field_map.hpp"

namespace marlowick::sim {

struct ProjectData;
struct ResourceRow;
namespace xml {
struct Document;  // a project XML document (xml_document.hpp)
}
struct DependencyRow;

struct AssignmentRow {
  bool alive = true;
  struct TaskRow* task = nullptr;  // valid while alive
  ResourceRow* resource = nullptr;
  Variant units = 1;
  Variant work = 0;  // minutes as a number, or a text as the world gave it
  Variant delay = 0;
};

struct TaskRow : std::enable_shared_from_this<TaskRow> {
  bool alive = true;
  bool blank = false;              // a blank row: Nothing in the collection
  bool summary = false;            // the project summary task (ID 0, unique ID 0)
  ProjectData* project = nullptr;  // the owner; valid while alive
  int32_t id = 0;                  // position from 1 in the owner's rows
  int32_t uid = 0;
  int32_t outlineLevel = 1;
  std::string name, notes, wbs, hyperlink, hyperlinkAddress;
  Date start, finish;
  int32_t priority = 500;
  int32_t type = 0;  // 0 fixed units, 1 fixed duration, 2 fixed work
  int32_t percentComplete = 0;
  FieldMap fields;                  // the other fields by id, as the application shows them
  std::string subproject;           // the file inserted here; "" for an ordinary task
  ProjectData* inserted = nullptr;  // the project standing behind it, when loaded
  std::vector<std::shared_ptr<AssignmentRow>> assignments;
  // The live dependencies from and to this task, oldest first (the State keeps them so).
  std::vector<std::shared_ptr<DependencyRow>> dependencies;
};

struct ResourceRow : std::enable_shared_from_this<ResourceRow> {
  bool alive = true;
  bool blank = false;
  ProjectData* project = nullptr;
  int32_t id = 0;
  int32_t uid = 0;
  std::string name, email;
  int32_t type = 0;  // 0 work, 1 material, 2 cost
  FieldMap fields;
};

struct DependencyRow {
  bool alive = true;
  TaskRow* from = nullptr;  // the predecessor; valid while alive
  TaskRow* to = nullptr;
  int32_t type = 1;  // 0 FF, 1 FS, 2 SF, 3 SS
  Variant lag = 0;   // minutes as a number, or a text such as "50%"
};

struct PropertyRow {
  bool alive = true;
  std::string name;
  bool linkToContent = false;
  int32_t type = 4;  // 1 number, 3 date, 4 text (Office's property types; 2 Boolean, 5 float)
  Variant value;
  std::string linkSource;
};

struct ProjectData : std::enable_shared_from_this<ProjectData> {
  bool alive = true;
  bool window = true;  // false: loaded only as a project inserted in another
  std::string name, fullName;
  Date start, finish;
  std::shared_ptr<TaskRow> summary;
  std::vector<std::shared_ptr<TaskRow>> tasks;
  std::vector<std::shared_ptr<ResourceRow>> resources;
  std::vector<std::shared_ptr<PropertyRow>> properties;
  // Custom field titles by field id: the project's own definitions.
  std::map<int32_t, std::string> fieldTitles;
  int32_t nextTaskUid = 1;  // one more than the largest unique ID ever used
  // Whether the WBS codes are generated: each task's is its outline number (as a document's are
  // by default). Rows added, deleted or moved then get theirs anew; writing another WBS ends it.
  bool wbsFromOutline = false;
  int32_t nextResourceUid = 1;
  // The project XML document the project was opened from: saving writes back what the
  // application does not model (calendars, baselines, unknown fields) from it.
  std::shared_ptr<const xml::Document> source;
  // The working time its tasks are scheduled in, found from the document on first use.
  std::optional<Calendar> calendar;
};

// The place of a row in its project's rows: rows know it (their ID) while the rows stand still;
// rows.size() when the row is not there.
inline size_t positionIn(const std::vector<std::shared_ptr<TaskRow>>& rows, const TaskRow& row) {
  if (row.id < 1) return rows.size();
  const size_t i = static_cast<size_t>(row.id) - 1;
  return i < rows.size() && rows[i].get() == &row ? i : rows.size();
}

// A task as a project's task collection lists it: the row, and its outline level in that
// collection (an inserted project's rows sit below the task that stands for it).
struct ViewEntry {
  std::shared_ptr<TaskRow> row;
  int32_t level;
};

// A project's task collection as the outline shows it, with each entry's outline parent and
// children worked out once for the structure instead of once per call.
struct OutlineIndex {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<ViewEntry> entries;
  std::unordered_map<const TaskRow*, size_t> position;  // where a row is first listed
  std::vector<size_t> parent;                           // kNone: the project summary task
  std::vector<std::vector<size_t>> children;            // the entries one level deeper below
  std::vector<size_t> topLevel;                         // the summary task's children

  explicit OutlineIndex(const ProjectData& view);
  // Where the row is first listed; kNone when it is not.
  size_t find(const TaskRow& row) const;
};

struct SelectionData {
  enum class Kind { Tasks, Resources, None };
  Kind kind = Kind::Tasks;
  std::vector<std::shared_ptr<TaskRow>> tasks;
  std::vector<std::shared_ptr<ResourceRow>> resources;
};

class State {
 public:
  bool running = true;
  bool visible = true;
  // Every loaded project; those with a window, in this order, form the projects collection.
  std::vector<std::shared_ptr<ProjectData>> projects;
  std::shared_ptr<ProjectData> active;
  SelectionData selection;
  // The titles every project of a world starts with (a world's top-level "fieldTitles"), and the
  // titles in use while no project is open; each project holds its own.
  std::map<int32_t, std::string> fieldTitles;
  // The titles the field-name lookup and renaming use: the active project's.
  std::map<int32_t, std::string>& titlesInUse() {
    return active ? active->fieldTitles : fieldTitles;
  }
  const std::map<int32_t, std::string>& titlesInUse() const {
    return active ? active->fieldTitles : fieldTitles;
  }
  std::vector<std::shared_ptr<DependencyRow>> dependencies;
  CallCounter counter;
  // Where documents are read and saved and the file system object works (disk.hpp).
  std::shared_ptr<Disk> disk = localDisk();

  void call(int slot) { counter.call(slot); }

  // The structure hook. Whatever changes which rows a project lists, their order, their outline
  // levels, which rows are blank or which project a row inserts must call structureChanged(): it
  // drops every outline index built before the change.
  void structureChanged() {
    outlines_.clear();
    flat_.clear();
    subprojectRows_.clear();
  }
  // After a plain row was added to a project: outlines change, but no project gains or loses
  // an inserted project.
  void rowAdded() { outlines_.clear(); }
  // Whether the project's task collection lists its own rows only (it inserts no live project):
  // then its n-th entry is its n-th row. Found once after a structure change.
  bool listsOwnRowsOnly(const ProjectData& view) const;
  // The project's rows that insert a project, loaded or not, in order: its subprojects
  // collection. Found once after a structure change (a plain row added inserts nothing).
  const std::vector<std::shared_ptr<TaskRow>>& subprojectRows(const ProjectData& project) const;
  // The number of entries of the project's task collection.
  size_t viewCount(const ProjectData& view) const {
    return listsOwnRowsOnly(view) ? view.tasks.size() : outline(view).entries.size();
  }
  // The outline of a project's task collection, built on first use after a structure change.
  const OutlineIndex& outline(const ProjectData& view) const;
  // The outline parent of a row in the view (the view's summary task for top-level rows); null
  // for a summary task. A row the view does not list is looked up in its own project.
  std::shared_ptr<TaskRow> outlineParent(const TaskRow& row, const ProjectData& view) const;
  std::vector<std::shared_ptr<TaskRow>> outlineChildren(const TaskRow& row,
                                                        const ProjectData& view) const;

  // Projects.
  std::vector<std::shared_ptr<ProjectData>> windows() const;
  // A loaded project by full file name, else by name (letter case ignored); null when none.
  std::shared_ptr<ProjectData> findProject(const std::string& nameOrPath, bool windowOnly) const;
  std::shared_ptr<ProjectData> newProject(const std::string& name, const std::string& fullName);
  // Closes a project: gone from the projects collection; its data stays while a project with a
  // window holds it inserted. The next project becomes active when it was the active one.
  void closeProject(const std::shared_ptr<ProjectData>& project);
  // Drops the loaded projects that no project with a window reaches.
  void collect();
  // Drops a project at once (one that could not be loaded completely).
  void discard(const std::shared_ptr<ProjectData>& project);

  // Tasks and resources.
  std::shared_ptr<TaskRow> addTask(ProjectData& project, const std::string& name, size_t before);
  void deleteTask(TaskRow& row);  // with its outline children, dependencies and assignments
  std::shared_ptr<ResourceRow> addResource(ProjectData& project, const std::string& name,
                                           size_t before);
  void deleteResource(ResourceRow& row);
  static void renumber(ProjectData& project);
  // The resources' IDs alone: a reader numbers its tasks as it places them.
  static void renumberResources(ProjectData& project);
  // The WBS codes generated anew, when the project's are (ProjectData::wbsFromOutline).
  static void renumberWbs(ProjectData& project);
  // The same for one row alone, where no other row's code changes (a row added at the end, a
  // row's code written empty): from the code of the row before it.
  static void renumberWbsOf(ProjectData& project, TaskRow& row);

  // Dependencies and assignments.
  std::vector<std::shared_ptr<DependencyRow>> dependenciesOf(const TaskRow& row) const;
  std::shared_ptr<DependencyRow> link(TaskRow& from, TaskRow& to, int32_t type, Variant lag);
  // Many links at once, with the results of link() called for each in turn: in time linear in
  // the links and the rows they reach when none is circular, n log n when one is. Stops at the
  // first link the application refuses and gives its index (links.size() when none is refused);
  // with skipRefused, leaves out each refused link instead (then, once a circular one is among
  // them, each link is checked on its own as link() checks it).
  struct PendingLink {
    TaskRow* from;
    TaskRow* to;
    int32_t type;
    Variant lag;
  };
  size_t linkAll(std::vector<PendingLink>& links, bool skipRefused);
  void unlink(DependencyRow& dependency);
  static void unassign(AssignmentRow& assignment);

  // Inserted projects: the project a master task stands for; false when it would contain itself.
  static bool canInsert(const ProjectData& master, const ProjectData& inserted);
  // Master task standing for the project, appended to the master's rows.
  std::shared_ptr<TaskRow> insertProject(ProjectData& master, ProjectData& inserted,
                                         const std::string& path);

 private:
  mutable std::unordered_map<const ProjectData*, std::unique_ptr<OutlineIndex>> outlines_;
  mutable std::unordered_map<const ProjectData*, bool> flat_;
  mutable std::unordered_map<const ProjectData*, std::vector<std::shared_ptr<TaskRow>>>
      subprojectRows_;
};

// The start and finish of a project that gives none.
inline constexpr DateParts kDefaultProjectStart = {2025, 1, 6, 8, 0, 0};
inline constexpr DateParts kDefaultProjectFinish = {2025, 1, 6, 17, 0, 0};

// The finish a task gets when none is given: nine hours after its start, but no later than the
// last second dates reach (9999-12-31 23:59:59), so that it can be written and read again.
Date defaultFinish(Date start);

// The outline number of each of the project's own rows ("1", "1.2"; "" for a blank row).
std::vector<std::string> outlineNumbers(const ProjectData& project);
// Whether every task's WBS is its outline number (and there is a task).
bool hasOutlineWbs(const ProjectData& project);
// The same, seen row by row in the project's order, so that a reader can tell it while each row
// is at hand: a row is added once it has all its values.
class OutlineWbs {
 public:
  void add(const TaskRow& row);
  bool holds() const { return any_ && all_; }

 private:
  std::vector<int32_t> counters_;
  std::string number_;  // the outline number of the last row added, made in one buffer
  bool any_ = false;
  bool all_ = true;
};

// The outline, as seen through a project's task collection, laid out afresh.
std::vector<ViewEntry> viewOf(const ProjectData& view);

}  // namespace marlowick::sim
