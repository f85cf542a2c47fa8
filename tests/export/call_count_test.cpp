// Automation calls per exported row. Each query reads every value with one call and caches
// nothing, so the calls grow by a fixed count per row: the difference between a schedule of 2n
// rows and one of n rows is n times that count, whatever the query spends on the lookup and the
// family. F is the number of requested fields.
#include <gtest/gtest.h>

#include <functional>

#include "export/assignment_relations.hpp"
#include "export/export_fixture.hpp"
#include "export/records.hpp"
#include "export/task_relations.hpp"

namespace marlowick {
namespace {

using testing::json;

// A flat project of n rows of one shape, every row (or pair) with a revision name.
enum class Shape { Plain, Chain, Pairs, Assigned };

json schedule(int n, Shape shape) {
  json p = testing::project("P", "/data/P.mpp");
  json selection = json::array();
  int uid = 0;
  for (int i = 1; i <= n; ++i) {
    json row = testing::task("T" + std::to_string(i), ++uid);
    if (shape == Shape::Chain && i > 1) row["predecessors"] = {{{"uid", uid - 1}, {"lag", "2d"}}};
    if (shape == Shape::Assigned) {
      p["resources"].push_back(testing::resource("R" + std::to_string(i), i));
      row["assignments"] = {{{"resource", i}, {"work", 480}, {"delay", "1d"}}};
    }
    if (shape == Shape::Plain)
      p["resources"].push_back(testing::resource("R" + std::to_string(i), i));
    p["tasks"].push_back(row);
    selection.push_back({"P.mpp", uid});
    if (shape == Shape::Pairs)
      p["tasks"].push_back(testing::task("C" + std::to_string(i), ++uid, 2));
  }
  json w = testing::world({p});
  w["selection"] = {{"tasks", selection}};
  return w;
}

struct Query {
  const char* name;
  Shape shape;
  std::function<void()> run;
  int64_t callsPerRow;
};

const std::vector<std::string> kOneField = {"PM_TASKS", "Text1"};

const Query kQueries[] = {
    // Ownership (Task.Parent, Project.Name) 2 + record: 6 GetField, Start, Finish, Priority 9
    // + F GetField = 11 + F.
    {"TaskRef", Shape::Plain, [] { MSProjGetTaskRef("ROOT", kOneField, VbFalse); }, 11 + 1},
    // Record only: 9 + F.
    {"SelectedTaskRef", Shape::Plain, [] { MSProjGetTaskRef("x", kOneField, VbTrue); }, 9 + 1},
    // Ownership 2 + Resource.Type 1 + record: 3 GetField + F = 6 + F.
    {"ResRef", Shape::Plain, [] { MSProjGetResRef("ROOT", {"PM_RESOURCES", "Text1"}, VbFalse); },
     6 + 1},
    // Per task: ownership 2 + GetTaskDependencies, Items 2 = 4. Per link, reached from both its
    // tasks: From, GetField, To, GetField 4 each time, and Type, Lag once = 10. A chain adds one
    // task and one link per row: 14.
    {"TaskToTaskRel", Shape::Chain, [] { MSProjGetTaskToTaskRel("ROOT", VbFalse); }, 14},
    // Per top-level task: OutlineParent, Name 2 + PredecessorTasks, Count 2 + relation:
    // Parent, ProjectSummaryTask, Name, GetField 4, then Subproject in the second pass 1 = 9.
    {"ProjToTaskRel", Shape::Plain, [] { MSProjGetProjToTaskRel("ROOT"); }, 9},
    // The same without the predecessor test: 7.
    {"WBSProjToTaskRel", Shape::Plain, [] { MSProjGetWBSProjToTaskRel("ROOT"); }, 7},
    // Per pair (a top-level task over one child): MSProjAddChildrenByLevel on the top-level
    // task: OutlineChildren, Items 2 + the parent's owner Parent, Name 2 + per child: Parent,
    // Name 2, both revision names 2, OutlineChildren, Count 2 = 10.
    {"WBSTaskToTaskRel", Shape::Pairs, [] { MSProjGetWBSTaskToTaskRel("ROOT"); }, 10},
    // Per task with one assignment: ownership 2 + GetAssignments, Items 2 + GetResources,
    // Items 2 + ResourceUniqueID 1 + Resource.UniqueID per resource tried 1 + both revision
    // names 2 + Work, Delay 2 = 12.
    {"TaskToResRel", Shape::Assigned, [] { MSProjGetTaskToResRel("ROOT", VbFalse); }, 12},
};

class CallCountTest : public testing::ExportTest, public ::testing::WithParamInterface<Query> {
 protected:
  int64_t callsFor(int n) {
    sim::World& w = attach(schedule(n, GetParam().shape));
    GetParam().run();
    EXPECT_EQ(gErrNumber, 0);
    return w.totalCalls();
  }
};

TEST_P(CallCountTest, CallsGrowByTheCountTheQueryPrescribesPerRow) {
  const int n = 4;
  EXPECT_EQ(callsFor(2 * n) - callsFor(n), n * GetParam().callsPerRow);
}

INSTANTIATE_TEST_SUITE_P(Queries, CallCountTest, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
