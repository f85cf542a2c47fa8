// A task's TaskDependencies and TaskDependency.
#include "sim/model/field_values.hpp"
#include "sim/model/objects.hpp"

namespace marlowick::sim {
namespace {

int32_t linkType(const Variant& type) {
  // An omitted type means 1. Given types must be whole numbers from 0 to 3, and a Boolean is
  // refused before conversion.
  if (type.isEmpty()) return 1;
  auto n = type.type() == Variant::Type::Boolean ? std::nullopt : toWholeNumber(type);
  if (!n || *n < 0 || *n > 3) invalidArgument();
  return static_cast<int32_t>(*n);
}

Variant lagValue(const Variant& lag) {
  auto minutes = parseAmount(lag, true, true);
  // Refusing an unreadable lag here means a row is never given one that did not parse.
  if (!minutes) invalidArgument();
  return *minutes;
}

// A handle on a shared dependency row, not the row itself, so a change made through one handle
// shows in the others on that row.
class SimDependency final : public TaskDependency, Node {
 public:
  SimDependency(std::shared_ptr<State> state, std::shared_ptr<DependencyRow> row)
      : Node(std::move(state)), row_(std::move(row)) {}

  Ref<Task> From() override { return makeTask(state_, *live<"TaskDependency.From">().from); }
  Ref<Task> To() override { return makeTask(state_, *live<"TaskDependency.To">().to); }
  int32_t Type() override { return live<"TaskDependency.Type">().type; }
  void SetType(int32_t type) override {
    // Fetched before the type is checked, so a dependency that is gone is reported ahead of a bad
    // type.
    DependencyRow& d = live<"TaskDependency.SetType">();
    d.type = linkType(Variant(type));
  }
  Variant Lag() override { return live<"TaskDependency.Lag">().lag; }
  void SetLag(const Variant& lag) override { live<"TaskDependency.SetLag">().lag = lagValue(lag); }
  // Unlinking goes through the state, while this handle keeps its pointer to the row; later calls
  // on it meet the check in live.
  void Delete() override { state_->unlink(live<"TaskDependency.Delete">()); }

 private:
  // Repeats the check on every call, because the row may have been removed through another object
  // since the last one.
  template <MemberName M>
  DependencyRow& live() {
    enter<M>();
    return alive(row_, "dependency");
  }

  std::shared_ptr<DependencyRow> row_;
};

// Stores only the task and asks the state for its dependencies on each call, so links added or
// removed elsewhere are included.
class SimDependencies final : public TaskDependencies, Node {
 public:
  SimDependencies(std::shared_ptr<State> state, std::shared_ptr<TaskRow> task)
      : Node(std::move(state)), task_(std::move(task)) {}

  int32_t Count() override {
    enter<"TaskDependencies.Count">();
    return static_cast<int32_t>(state_->dependenciesOf(alive(task_, "task")).size());
  }
  std::vector<Ref<TaskDependency>> Items() override {
    enter<"TaskDependencies.Items">();
    std::vector<Ref<TaskDependency>> out;
    for (auto& d : state_->dependenciesOf(alive(task_, "task"))) out.push_back(wrap(d));
    return out;
  }
  // The given task becomes the predecessor and this collection's task the successor. All arguments
  // are checked before link is called, so a refused one leaves no link behind.
  Ref<TaskDependency> Add(const Ref<Task>& from, const Variant& type, const Variant& lag) override {
    enter<"TaskDependencies.Add">();
    TaskRow& to = alive(task_, "task");
    auto predecessor = rowOf(from);
    if (!predecessor) invalidArgument();
    // Called for its check alone; the row it returns is not needed.
    alive(predecessor, "task");
    int32_t kind = linkType(type);
    // An omitted lag becomes 0 here without passing through lagValue.
    Variant minutes = lag.isEmpty() ? Variant(0) : lagValue(lag);
    return wrap(state_->link(*predecessor, to, kind, minutes));
  }

 private:
  Ref<TaskDependency> wrap(std::shared_ptr<DependencyRow> row) {
    return Ref<TaskDependency>(std::make_shared<SimDependency>(state_, std::move(row)));
  }

  std::shared_ptr<TaskRow> task_;
};

}  // namespace

// Does not check the task: one that is already gone is noticed only when a member of the
// collection is called.
Ref<TaskDependencies> makeDependencies(std::shared_ptr<State> state,
                                       std::shared_ptr<TaskRow> task) {
  return Ref<TaskDependencies>(
      std::make_shared<SimDependencies>(std::move(state), std::move(task)));
}

}  // namespace marlowick::sim
