// The changes between two snapshots of the simulated application: each kind of row, a project
// known by itself however it is renamed, and the lines for people.
#include "cli/schedule_diff.hpp"

#include <gtest/gtest.h>

#include "sim/model/state.hpp"
#include "sim/model/world.hpp"

namespace marlowick::cli {
namespace {

using nlohmann::json;

constexpr const char* kWorld = R"({"projects": [
  {"name": "Plan.mpp", "summary": {"name": "PLAN"}, "start": "2025-03-03T08:00:00",
   "tasks": [
     {"uid": 1, "name": "Survey", "start": "2025-03-03T08:00:00", "finish": "2025-03-07T17:00:00"},
     {"uid": 2, "name": "Design", "start": "2025-03-10T08:00:00", "finish": "2025-03-14T17:00:00",
      "predecessors": [{"uid": 1}], "assignments": [{"resource": 1, "work": 2400}]}],
   "resources": [{"uid": 1, "name": "Anna\u001b"}],
   "properties": [{"name": "Client", "type": 4, "value": "Bremen"}]},
  {"name": "Other.mpp", "summary": {"name": "OTHER"}}]})";

// kind, identity members, change and field of a line: "dependency {from:1,to:2} changed lag".
std::vector<std::string> shape(const std::vector<OrderedJson>& lines) {
  // Squeezes each change line into one string, so that the tests can compare content and order at
  // once. Values go through dump(), which keeps texts in quotes and numbers bare, so a change of
  // type would show.
  std::vector<std::string> shapes;
  for (const OrderedJson& line : lines) {
    std::string text = line["project"].get<std::string>() + " " + line["kind"].get<std::string>();
    // A row prints just the identity keys it has: a task gives uid, a dependency from and to, and
    // a property none of the five.
    for (const char* key : {"uid", "from", "to", "task", "resource"}) {
      if (line.contains(key)) text += " " + std::string(key) + "=" + line[key].dump();
    }
    text += " " + line["change"].get<std::string>();
    // Added and removed rows have no field, and so no before and after to read.
    if (line.contains("field")) {
      text += " " + line["field"].get<std::string>() + " " + line["before"].dump() + " -> " +
              line["after"].dump();
    }
    shapes.push_back(text);
  }
  return shapes;
}

TEST(ScheduleDiff, ListsEachKindOfRowAndKnowsAProjectHoweverItIsNamed) {
  auto world = sim::World::load(json::parse(kWorld));
  sim::State& state = world->state();
  // The snapshot has to be taken before the edits and must not follow them, since state refers to
  // the same live objects that the test changes below.
  const ScheduleSnapshot before = takeSnapshot(state);
  EXPECT_TRUE(diffSnapshots(before, before).empty());

  sim::ProjectData& plan = *state.projects[0];
  plan.name = "Plan-rev2.mpp";                         // renamed: still the same project
  // The world lists this link as a predecessor of Design, yet it is also reached from Survey, its
  // starting end, as from=1 to=2.
  plan.tasks[0]->dependencies[0]->lag = Variant(480);  // a field of a dependency
  sim::State::unassign(*plan.tasks[1]->assignments[0]);
  plan.properties[0]->value = Variant(std::string("Hamburg"));
  state.addTask(plan, "Build", plan.tasks.size());
  state.closeProject(state.projects[1]);

  // Lines of the renamed project carry its new name, even for rows unrelated to the renaming,
  // while the closed project keeps the name it had. The new task gets uid 3, the next after 1 and
  // 2.
  EXPECT_EQ(shape(diffSnapshots(before, takeSnapshot(state))),
            (std::vector<std::string>{
                "Plan-rev2.mpp project changed name \"Plan.mpp\" -> \"Plan-rev2.mpp\"",
                "Plan-rev2.mpp task uid=3 added",
                "Plan-rev2.mpp dependency from=1 to=2 changed lag 0 -> 480",
                "Plan-rev2.mpp property changed value \"Bremen\" -> \"Hamburg\"",
                "Plan-rev2.mpp assignment task=2 resource=1 removed",
                "Other.mpp project removed",
            }));
}

TEST(ScheduleDiff, ReadableLinesKeepControlCharactersOutOfTheTerminal) {
  auto world = sim::World::load(json::parse(kWorld));
  sim::State& state = world->state();
  const ScheduleSnapshot before = takeSnapshot(state);
  state.projects[0]->resources[0]->email = "anna@example.com";
  state.deleteTask(*state.projects[0]->tasks[0]);
  std::vector<std::string> readable;
  for (const OrderedJson& line : diffSnapshots(before, takeSnapshot(state))) {
    readable.push_back(readableChange(line));
  }
  EXPECT_EQ(readable, (std::vector<std::string>{
                          "\"Plan.mpp\": resource 1 \"Anna\\u001b\": email \"\" -> "
                          "\"anna@example.com\"",
                          "\"Plan.mpp\": - task 1 \"Survey\"",
                          "\"Plan.mpp\": - dependency 1 -> 2 \"Survey -> Design\"",
                      }));
}

}  // namespace
}  // namespace marlowick::cli
