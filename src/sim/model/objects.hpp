#pragma once
// The simulated application's automation objects: thin views over the State's rows that
// implement msproject/automation.hpp. Each member first counts the call (and fails it when it is
// the armed one), then checks that the row it shows still exists.
#include <memory>
#include <string>

#include "msproject/automation.hpp"
#include "msproject/file_system.hpp"
#include "sim/model/errors.hpp"
#include "sim/model/state.hpp"

namespace marlowick::sim {

class Node {
 public:
  explicit Node(std::shared_ptr<State> state) : state_(std::move(state)) {}

 protected:
  template <MemberName M>
  State& enter() {
    state_->call(memberSlot<M>());
    return *state_;
  }

  std::shared_ptr<State> state_;
};

template <class Row>
Row& alive(const std::shared_ptr<Row>& row, const char* what) {
  if (!row->alive) notAvailable(std::string("The ") + what + " no longer exists.");
  return *row;
}

// What a tasks collection lists.
struct TasksSource {
  enum class Kind { Project, Children, Predecessors, Selection };
  Kind kind;
  std::shared_ptr<ProjectData> view;  // the project the tasks are seen through
  std::shared_ptr<TaskRow> task;      // Children, Predecessors
};

struct ResourcesSource {
  enum class Kind { Project, Assigned, Selection };
  Kind kind;
  std::shared_ptr<ProjectData> project;
  std::shared_ptr<TaskRow> task;  // Assigned
};

Ref<Application> makeApplication(std::shared_ptr<State> state);
Ref<Global> makeGlobal(std::shared_ptr<State> state);
Ref<Project> makeProject(std::shared_ptr<State> state, std::shared_ptr<ProjectData> project);
Ref<Selection> makeSelection(std::shared_ptr<State> state);
Ref<Subprojects> makeSubprojects(std::shared_ptr<State> state, std::shared_ptr<ProjectData> master);
Ref<DocumentProperties> makeProperties(std::shared_ptr<State> state,
                                       std::shared_ptr<ProjectData> project);
Ref<Tasks> makeTasks(std::shared_ptr<State> state, TasksSource source);
// A task seen through a project's task collection (its own project's, or a master's).
Ref<Task> makeTask(std::shared_ptr<State> state, std::shared_ptr<TaskRow> row,
                   std::shared_ptr<ProjectData> view);
Ref<Task> makeTask(std::shared_ptr<State> state, TaskRow& row);  // seen through its own project
Ref<Resources> makeResources(std::shared_ptr<State> state, ResourcesSource source);
Ref<Resource> makeResource(std::shared_ptr<State> state, std::shared_ptr<ResourceRow> row);
Ref<TaskDependencies> makeDependencies(std::shared_ptr<State> state, std::shared_ptr<TaskRow> task);
Ref<Assignments> makeAssignments(std::shared_ptr<State> state, std::shared_ptr<TaskRow> task);
// The local file system object with its calls counted ("FileSystemObject.SetAttributes").
std::shared_ptr<FileSystem> makeFileSystem(std::shared_ptr<State> state);

// The row a task object of this application shows; null for any other object.
std::shared_ptr<TaskRow> rowOf(const Ref<Task>& task);

}  // namespace marlowick::sim
