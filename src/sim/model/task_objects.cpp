// Tasks collections and Task.
#include <algorithm>

#include "common/convert.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/objects.hpp"
#include "sim/model/row_fields.hpp"
#include "sim/model/scheduling.hpp"

namespace marlowick::sim {
namespace {

// An empty variant gives the empty name. A value that CStr cannot convert is reported as an
// invalid argument, not as the conversion's own error.
std::string nameText(const Variant& name) {
  if (name.isEmpty()) return "";
  try {
    return CStr(name);
  } catch (const AutomationError&) {
    invalidArgument();
  }
}

// Where a task added at a position of the project's task collection goes among the project's
// own rows: the collection lists an inserted project's rows too, below the task standing for it,
// so the new row takes the place of the first own row at or after that position.
size_t ownRowAt(const State& state, const ProjectData& project, size_t position) {
  // With own rows alone in the list, positions and row indexes agree, so clamping to the end is
  // enough.
  if (state.listsOwnRowsOnly(project)) return std::min(position, project.tasks.size());
  const std::vector<ViewEntry> view = viewOf(project);
  // With own rows A and B (ids 1 and 2) and rows X and Y of another project listed between them,
  // position 1 is X; the search passes X and Y, stops at B and gives index 2 - 1 = 1.
  for (size_t i = position; i < view.size(); ++i) {
    if (view[i].row->project == &project) return static_cast<size_t>(view[i].row->id - 1);
  }
  return project.tasks.size();
}

// A handle on one shared row. Its automation members start with live(), which enters the call
// under its member name and then checks the row, before anything is read or changed.
class SimTask final : public Task, Node {
 public:
  SimTask(std::shared_ptr<State> state, std::shared_ptr<TaskRow> row,
          std::shared_ptr<ProjectData> view)
      : Node(std::move(state)), row_(std::move(row)), view_(std::move(view)) {}

  const std::shared_ptr<TaskRow>& row() const { return row_; }

  std::string Name() override { return live<"Task.Name">().name; }
  void SetName(const std::string& name) override { setTaskName(live<"Task.SetName">(), name); }
  std::string Notes() override { return live<"Task.Notes">().notes; }
  void SetNotes(const std::string& notes) override { live<"Task.SetNotes">().notes = notes; }
  Variant Start() override { return Variant(live<"Task.Start">().start); }
  void SetStart(const Variant& start) override {
    TaskRow& r = live<"Task.SetStart">();
    // The conversion runs before the assignment, so if it throws, the row keeps its old start.
    r.start = toTaskDate(start, false);
    // Has to follow the write, since scheduling works from the row's new value and the id of the
    // field that changed. The lookup is dereferenced directly, so the field table must keep a task
    // field of this name.
    scheduleAfterWrite(r, fieldByName("Start", pjTask)->id);
  }
  Variant Finish() override { return Variant(live<"Task.Finish">().finish); }
  void SetFinish(const Variant& finish) override {
    TaskRow& r = live<"Task.SetFinish">();
    r.finish = toTaskDate(finish, true);
    scheduleAfterWrite(r, fieldByName("Finish", pjTask)->id);
  }
  Variant Priority() override { return Variant(live<"Task.Priority">().priority); }
  void SetPriority(const Variant& priority) override {
    setTaskPriority(live<"Task.SetPriority">(), priority);
  }

  std::string GetField(int32_t fieldId) override {
    return getTaskField(*state_, live<"Task.GetField">(), fieldId);
  }
  void SetField(int32_t fieldId, const std::string& value) override {
    // Going through TrySetField enters the call once, as "Task.SetField", for both ways of setting
    // a field.
    TrySetField(fieldId, value).take();
  }
  Outcome<Variant> TrySetField(int32_t fieldId, const std::string& value) override {
    TaskRow& r = live<"Task.SetField">();
    // A refused value comes back as an error outcome instead of an exception, and the scheduling
    // step is skipped. An exception from live() still passes through.
    if (!trySetTaskField(*state_, r, fieldId, value)) {
      return invalidArgumentError();
    }
    scheduleAfterWrite(r, fieldId);
    return Variant();
  }

  Ref<Project> Parent() override {
    // Gives the project that owns the row, not the one the task was reached through.
    return makeProject(state_, live<"Task.Parent">().project->shared_from_this());
  }
  Ref<Task> OutlineParent() override {
    TaskRow& r = live<"Task.OutlineParent">();
    auto parent = state_->outlineParent(r, view());
    if (!parent) return Ref<Task>();
    // The parent gets the same view, so walking further up stays in the outline the caller started
    // from.
    return makeTask(state_, parent, view().shared_from_this());
  }
  Ref<Tasks> OutlineChildren() override {
    // Called for its entry and its liveness check; the row it returns is not needed.
    live<"Task.OutlineChildren">();
    return makeTasks(state_, {TasksSource::Kind::Children, view().shared_from_this(), row_});
  }
  Ref<Tasks> PredecessorTasks() override {
    live<"Task.PredecessorTasks">();
    // No view is passed, so the tasks handed out fall back to their own projects in view().
    return makeTasks(state_, {TasksSource::Kind::Predecessors, nullptr, row_});
  }
  std::string Subproject() override { return live<"Task.Subproject">().subproject; }
  std::string Hyperlink() override { return live<"Task.Hyperlink">().hyperlink; }
  Ref<TaskDependencies> GetTaskDependencies() override {
    live<"Task.GetTaskDependencies">();
    return makeDependencies(state_, row_);
  }
  Ref<Assignments> GetAssignments() override {
    live<"Task.GetAssignments">();
    return makeAssignments(state_, row_);
  }
  Ref<Resources> GetResources() override {
    live<"Task.GetResources">();
    return makeResources(state_, {ResourcesSource::Kind::Assigned, nullptr, row_});
  }
  int32_t ID() override { return live<"Task.ID">().id; }
  int32_t UniqueID() override { return live<"Task.UniqueID">().uid; }
  void Delete() override {
    TaskRow& r = live<"Task.Delete">();
    // The summary row cannot be deleted; the check comes before the state is touched.
    if (r.summary) invalidArgument();
    state_->deleteTask(r);
  }

 private:
  template <MemberName M>
  TaskRow& live() {
    // Entering comes first, so a call on a row that is gone is still entered before alive() looks
    // at the row.
    enter<M>();
    return alive(row_, "task");
  }

  // The project the task was reached through, while it is still loaded.
  ProjectData& view() const { return view_ && view_->alive ? *view_ : *row_->project; }

  std::shared_ptr<TaskRow> row_;
  // May be null, as for tasks made from a plain row; view() then uses the row's own project.
  std::shared_ptr<ProjectData> view_;
};

// One collection class for four sources. It stores the source and not the rows, so Count and Items
// work out their result anew on each call. The Project kind goes through the project's view, the
// other kinds through rows().
class SimTasks final : public Tasks, Node {
 public:
  SimTasks(std::shared_ptr<State> state, TasksSource source)
      : Node(std::move(state)), source_(std::move(source)) {}

  int32_t Count() override {
    enter<"Tasks.Count">();
    if (source_.kind == TasksSource::Kind::Project) {
      return static_cast<int32_t>(state_->viewCount(alive(source_.view, "project")));
    }
    return static_cast<int32_t>(rows().size());
  }

  std::vector<Ref<Task>> Items() override {
    enter<"Tasks.Items">();
    std::vector<Ref<Task>> out;
    if (source_.kind == TasksSource::Kind::Project) {
      for (const ViewEntry& e : state_->outline(alive(source_.view, "project")).entries) {
        // A blank row keeps its place as an empty reference, so indexes in the result still match
        // positions in the outline.
        out.push_back(e.row->blank ? Ref<Task>() : makeTask(state_, e.row, source_.view));
      }
      return out;
    }
    // Children are shown in the view they were asked in; predecessors and selected tasks get none.
    std::shared_ptr<ProjectData> view =
        source_.kind == TasksSource::Kind::Children ? source_.view : nullptr;
    for (auto& row : rows()) out.push_back(makeTask(state_, row, view));
    return out;
  }

  Ref<Task> Add(const Variant& name, const Variant& before) override {
    enter<"Tasks.Add">();
    if (source_.kind != TasksSource::Kind::Project) throw AutomationError(err::NotSupported);
    ProjectData& p = alive(source_.view, "project");
    // The name is set on a scratch row first, so a name that setTaskName refuses raises before the
    // project gains a row.
    TaskRow named;
    setTaskName(named, nameText(name));
    size_t count = state_->viewCount(p);
    size_t at = p.tasks.size();
    if (!before.isEmpty()) {
      auto n = toWholeNumber(before);
      // Positions run from 1 to count + 1. With 4 listed rows, 5 is accepted and appends, while 0
      // and 6 are refused.
      if (!n || *n < 1 || *n > static_cast<int64_t>(count) + 1) invalidArgument();
      at = ownRowAt(*state_, p, static_cast<size_t>(*n - 1));
    }
    auto row = state_->addTask(p, named.name, at);
    return makeTask(state_, row, source_.view);
  }

 private:
  std::vector<std::shared_ptr<TaskRow>> rows() {
    std::vector<std::shared_ptr<TaskRow>> out;
    switch (source_.kind) {
      case TasksSource::Kind::Children: {
        TaskRow& t = alive(source_.task, "task");
        // The same fallback as SimTask's view(): the row's own project once the view is unloaded.
        const ProjectData& view = source_.view && source_.view->alive ? *source_.view : *t.project;
        return state_->outlineChildren(t, view);
      }
      case TasksSource::Kind::Predecessors:
        for (const auto& d : state_->dependenciesOf(alive(source_.task, "task"))) {
          // Keeps the links that end at this task; a link that starts here leads to a successor.
          if (d->to == source_.task.get()) out.push_back(d->from->shared_from_this());
        }
        return out;
      case TasksSource::Kind::Selection:
        return state_->selection.tasks;
      case TasksSource::Kind::Project:
        // Count and Items handle the Project kind before they get here, so it yields an empty
        // list.
        break;
    }
    return out;
  }

  TasksSource source_;
};

}  // namespace

Ref<Task> makeTask(std::shared_ptr<State> state, std::shared_ptr<TaskRow> row,
                   std::shared_ptr<ProjectData> view) {
  return Ref<Task>(std::make_shared<SimTask>(std::move(state), std::move(row), std::move(view)));
}

Ref<Task> makeTask(std::shared_ptr<State> state, TaskRow& row) {
  // The row must already be owned by a shared_ptr, or shared_from_this throws.
  return makeTask(std::move(state), row.shared_from_this(), nullptr);
}

Ref<Tasks> makeTasks(std::shared_ptr<State> state, TasksSource source) {
  return Ref<Tasks>(std::make_shared<SimTasks>(std::move(state), std::move(source)));
}

// Gives null for a task that is not a SimTask. The row is returned without a liveness check, so it
// may be one already deleted.
std::shared_ptr<TaskRow> rowOf(const Ref<Task>& task) {
  auto* sim = dynamic_cast<SimTask*>(task.ptr().get());
  return sim ? sim->row() : nullptr;
}

}  // namespace marlowick::sim
