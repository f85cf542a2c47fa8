#pragma once
// What a run changed in the simulated application's schedules: a snapshot of every project
// loaded (each in the world format, which holds every field the application keeps), taken before
// the first call and after the last, and the changes between the two, one JSON line each:
//
//   {"project": "Footbridge.xml", "kind": "task", "uid": 12, "name": "Tender documents",
//    "change": "changed", "field": "finish", "before": "2025-05-09T17:00:00", "after": "..."}
//   {"project": "Footbridge.xml", "kind": "task", "uid": 19, "name": "Survey",
//    "change": "added", "values": {...}}
//
// Kinds: "project", "task" (the summary task is task 0), "resource", "dependency" (named by
// "from" and "to", the unique IDs of its tasks), "assignment" (by "task" and "resource"),
// "property" (a custom document property, by name). A project is the same project before and
// after however it was renamed or saved; one that the run opened or closed is one line, its rows
// not listed.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "input/value_codec.hpp"

namespace marlowick::sim {
class State;
struct ProjectData;
}  // namespace marlowick::sim

namespace marlowick::cli {

using input::OrderedJson;

struct ScheduleSnapshot {
  struct Project {
    std::weak_ptr<const sim::ProjectData> identity;  // which project, even once it is gone
    nlohmann::json data;                             // the world format's PROJECT object
  };
  std::vector<Project> projects;  // every loaded project, in the application's order
};

ScheduleSnapshot takeSnapshot(const sim::State& state);

// Every change from before to after, project by project in the order of after (projects gone
// last); within a project the project row, tasks, resources, dependencies, assignments and
// properties, each kind in the order of its rows, then the removed rows in the same order.
std::vector<OrderedJson> diffSnapshots(const ScheduleSnapshot& before,
                                       const ScheduleSnapshot& after);

// The project of after that before also holds, else null.
const nlohmann::json* earlierProject(const ScheduleSnapshot& before,
                                     const ScheduleSnapshot::Project& project);

// A change as one line for people:
//   Footbridge.xml: task 12 "Tender documents": finish "2025-05-09T17:00:00" -> "2025-05-16T..."
//   Footbridge.xml: + task 19 "Survey"
std::string readableChange(const OrderedJson& change);

}  // namespace marlowick::cli
