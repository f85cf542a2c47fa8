// Resources collections, Resource, and a task's Assignments.
#include <algorithm>

#include "common/convert.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/objects.hpp"
#include "sim/model/row_fields.hpp"

namespace marlowick::sim {
namespace {

// Presents resources and a task's assignments as automation objects over shared rows. A Resources
// collection looks up its rows afresh from its source on each Count or Items, while a single
// resource or assignment holds on to one row and checks that it is still alive. Field text is left
// to the resource field functions, and adding or deleting a resource to the State. An Assignments
// collection lists one task's rows, but its Add works by IDs within that task's project.
class SimResource final : public Resource, Node {
 public:
  SimResource(std::shared_ptr<State> state, std::shared_ptr<ResourceRow> row)
      : Node(std::move(state)), row_(std::move(row)) {}

  std::string Name() override { return live<"Resource.Name">().name; }
  void SetName(const std::string& name) override {
    setResourceName(live<"Resource.SetName">(), name);
  }
  std::string GetField(int32_t fieldId) override {
    return getResourceField(live<"Resource.GetField">(), fieldId);
  }
  void SetField(int32_t fieldId, const std::string& value) override {
    TrySetField(fieldId, value).take();
  }
  Outcome<Variant> TrySetField(int32_t fieldId, const std::string& value) override {
    // A refused value comes back as an error in the outcome instead of being raised here. SetField
    // goes through this method, so either way the call is counted once, as Resource.SetField.
    if (!trySetResourceField(live<"Resource.SetField">(), fieldId, value)) {
      return invalidArgumentError();
    }
    return Variant();
  }
  Ref<Project> Parent() override {
    return makeProject(state_, live<"Resource.Parent">().project->shared_from_this());
  }
  int32_t UniqueID() override { return live<"Resource.UniqueID">().uid; }
  int32_t Type() override { return live<"Resource.Type">().type; }
  int32_t ID() override { return live<"Resource.ID">().id; }
  void Delete() override { state_->deleteResource(live<"Resource.Delete">()); }

 private:
  template <MemberName M>
  ResourceRow& live() {
    enter<M>();
    return alive(row_, "resource");
  }

  std::shared_ptr<ResourceRow> row_;
};

class SimResources final : public Resources, Node {
 public:
  SimResources(std::shared_ptr<State> state, ResourcesSource source)
      : Node(std::move(state)), source_(std::move(source)) {}

  int32_t Count() override {
    enter<"Resources.Count">();
    return static_cast<int32_t>(rows().size());
  }
  std::vector<Ref<Resource>> Items() override {
    enter<"Resources.Items">();
    std::vector<Ref<Resource>> out;
    for (auto& row : rows()) {
      // A blank row gives an empty reference instead of being skipped, so later items keep their
      // positions and Count matches the number of items.
      out.push_back(row->blank ? Ref<Resource>() : makeResource(state_, row));
    }
    return out;
  }
  Ref<Resource> Add(const Variant& name, const Variant& before) override {
    enter<"Resources.Add">();
    if (source_.kind != ResourcesSource::Kind::Project) throw AutomationError(err::NotSupported);
    ProjectData& p = alive(source_.project, "project");
    // The name is tried on a scratch row, so a bad one is refused before the project changes. An
    // omitted name becomes empty, which is accepted.
    ResourceRow named;
    try {
      setResourceName(named, name.isEmpty() ? "" : CStr(name));
    } catch (const AutomationError&) {
      invalidArgument();
    }
    size_t at = p.resources.size();
    if (!before.isEmpty()) {
      // Positions count from 1 and may be one past the end. With 3 resources, 2 gives index 1 and
      // 4 gives index 3, which appends; 0 and 5 are refused.
      auto n = toWholeNumber(before);
      if (!n || *n < 1 || *n > static_cast<int64_t>(at) + 1) invalidArgument();
      at = static_cast<size_t>(*n - 1);
    }
    return makeResource(state_, state_->addResource(p, named.name, at));
  }

 private:
  // Returns a list of its own, whose shared pointers keep the rows in memory while the caller
  // walks it.
  std::vector<std::shared_ptr<ResourceRow>> rows() {
    switch (source_.kind) {
      case ResourcesSource::Kind::Project:
        return alive(source_.project, "project").resources;
      case ResourcesSource::Kind::Assigned: {
        std::vector<std::shared_ptr<ResourceRow>> out;
        for (auto& a : alive(source_.task, "task").assignments) {
          out.push_back(a->resource->shared_from_this());
        }
        return out;
      }
      case ResourcesSource::Kind::Selection:
        return state_->selection.resources;
    }
    return {};
  }

  ResourcesSource source_;
};

class SimAssignment final : public Assignment, Node {
 public:
  SimAssignment(std::shared_ptr<State> state, std::shared_ptr<AssignmentRow> row)
      : Node(std::move(state)), row_(std::move(row)) {}

  int32_t ResourceUniqueID() override {
    return live<"Assignment.ResourceUniqueID">().resource->uid;
  }
  Variant Work() override { return live<"Assignment.Work">().work; }
  void SetWork(const Variant& work) override { live<"Assignment.SetWork">().work = amount(work); }
  Variant Delay() override { return live<"Assignment.Delay">().delay; }
  void SetDelay(const Variant& delay) override {
    live<"Assignment.SetDelay">().delay = amount(delay);
  }
  void Delete() override { State::unassign(live<"Assignment.Delete">()); }

 private:
  template <MemberName M>
  AssignmentRow& live() {
    enter<M>();
    return alive(row_, "assignment");
  }

  // Shared by SetWork and SetDelay: a value parseAmount cannot read is refused, and the row keeps
  // its old amount.
  static Variant amount(const Variant& value) {
    auto minutes = parseAmount(value, false, false);
    if (!minutes) invalidArgument();
    return *minutes;
  }

  std::shared_ptr<AssignmentRow> row_;
};

Ref<Assignment> makeAssignment(std::shared_ptr<State> state, std::shared_ptr<AssignmentRow> row) {
  return Ref<Assignment>(std::make_shared<SimAssignment>(std::move(state), std::move(row)));
}

// An ID is a position counted from 1: with 5 rows, 5 gives index 4, while 0 and 6 are refused. A
// blank row takes up a position but cannot be assigned. The list still owns the row that is
// returned.
template <class Row>
Row* rowWithId(const std::vector<std::shared_ptr<Row>>& rows, const Variant& id) {
  auto n = toWholeNumber(id);
  if (!n || *n < 1 || *n > static_cast<int64_t>(rows.size())) invalidArgument();
  Row* row = rows[static_cast<size_t>(*n - 1)].get();
  if (row->blank) invalidArgument();
  return row;
}

class SimAssignments final : public Assignments, Node {
 public:
  SimAssignments(std::shared_ptr<State> state, std::shared_ptr<TaskRow> task)
      : Node(std::move(state)), task_(std::move(task)) {}

  int32_t Count() override {
    enter<"Assignments.Count">();
    return static_cast<int32_t>(alive(task_, "task").assignments.size());
  }
  std::vector<Ref<Assignment>> Items() override {
    enter<"Assignments.Items">();
    std::vector<Ref<Assignment>> out;
    for (auto& a : alive(task_, "task").assignments) out.push_back(makeAssignment(state_, a));
    return out;
  }
  Ref<Assignment> Add(const Variant& taskID, const Variant& resourceID,
                      const Variant& units) override {
    enter<"Assignments.Add">();
    // The collection's own task supplies just the project here. The assignment goes to the task
    // that taskID names, which may be a different one.
    ProjectData& p = *alive(task_, "task").project;
    TaskRow* task = rowWithId(p.tasks, taskID);
    ResourceRow* resource = rowWithId(p.resources, resourceID);
    bool assigned = std::any_of(task->assignments.begin(), task->assignments.end(),
                                [&](const auto& a) { return a->resource == resource; });
    // A second Add for the same task and resource is refused; it does not change the units of the
    // first.
    if (assigned) invalidArgument();
    auto row = std::make_shared<AssignmentRow>();
    row->task = task;
    row->resource = resource;
    if (!units.isEmpty()) {
      auto t = units.type();
      // Text is refused even when it spells a number, and the type is tested before CDbl runs.
      // Zero is accepted, a negative amount is not. Omitted units leave the new row's initial
      // value.
      bool number =
          t == Variant::Type::Integer || t == Variant::Type::Long || t == Variant::Type::Double;
      if (!number || CDbl(units) < 0) invalidArgument();
      row->units = units;
    }
    task->assignments.push_back(row);
    return makeAssignment(state_, row);
  }

 private:
  std::shared_ptr<TaskRow> task_;
};

}  // namespace

Ref<Resource> makeResource(std::shared_ptr<State> state, std::shared_ptr<ResourceRow> row) {
  return Ref<Resource>(std::make_shared<SimResource>(std::move(state), std::move(row)));
}

Ref<Resources> makeResources(std::shared_ptr<State> state, ResourcesSource source) {
  return Ref<Resources>(std::make_shared<SimResources>(std::move(state), std::move(source)));
}

Ref<Assignments> makeAssignments(std::shared_ptr<State> state, std::shared_ptr<TaskRow> task) {
  return Ref<Assignments>(std::make_shared<SimAssignments>(std::move(state), std::move(task)));
}

}  // namespace marlowick::sim
