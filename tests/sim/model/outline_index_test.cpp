// The outline index: a task's outline parent and children come from an index of each project's
// task collection, dropped on every change of structure. After each kind of change, what the
// tasks report must be what the collection's rows, laid out afresh, say.
#include <functional>

#include "common/convert.hpp"
#include "sim/model/state.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

constexpr const char* kPlans = R"({"projects": [
  {"name": "Master.mpp", "fullName": "/w/Master.mpp", "summary": {"name": "MASTER"},
   "tasks": [{"name": "A"}, {"name": "S"}, {"name": "X", "outlineLevel": 2},
             {"name": "X1", "outlineLevel": 3}, {"name": "Y", "outlineLevel": 2},
             {"name": "gap", "blank": true}, {"name": "B"},
             {"name": "T-SUB", "subproject": "/w/Sub.mpp"}]},
  {"name": "Sub.mpp", "fullName": "/w/Sub.mpp", "summary": {"name": "SUB"},
   "tasks": [{"name": "S1"}, {"name": "S2", "outlineLevel": 2}]},
  {"name": "Other.mpp", "fullName": "/w/Other.mpp", "summary": {"name": "OTHER"},
   "tasks": [{"name": "O1"}, {"name": "O2", "outlineLevel": 2}]}]})";

using Names = std::vector<std::string>;

// "task: parent / children" for every row of the project's collection, by the rows as laid
// out now: the parent is the nearest row above of a lower level, the children the rows below,
// up to the next of the same level or higher, one level deeper.
Names expectedOutline(const ProjectData& view) {
  const std::vector<ViewEntry> rows = viewOf(view);
  Names out;
  Names top;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].row->blank) continue;
    std::string parent = view.summary->name;
    for (size_t j = i; j > 0; --j) {
      if (!rows[j - 1].row->blank && rows[j - 1].level < rows[i].level) {
        parent = rows[j - 1].row->name;
        break;
      }
    }
    std::string line = rows[i].row->name + ": " + parent + " /";
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[j].row->blank) continue;
      if (rows[j].level <= rows[i].level) break;
      if (rows[j].level == rows[i].level + 1) line += " " + rows[j].row->name;
    }
    out.push_back(line);
    if (rows[i].level == 1) top.push_back(rows[i].row->name);
  }
  std::string summary = view.summary->name + ": /";
  for (const std::string& name : top) summary += " " + name;
  out.insert(out.begin(), summary);
  return out;
}

// The same as the tasks of the project's collection report it.
Names reportedOutline(const Ref<Project>& project) {
  auto line = [](const Ref<Task>& task, const std::string& parent) {
    std::string out = task->Name() + ": " + parent + " /";
    for (const std::string& child : namesOf(task->OutlineChildren())) out += " " + child;
    return out;
  };
  Names out{line(project->ProjectSummaryTask(), "")};
  out.front().erase(out.front().find(":") + 1, 1);
  for (const Ref<Task>& task : project->GetTasks()->Items()) {
    if (task) out.push_back(line(task, task->OutlineParent()->Name()));
  }
  return out;
}

class OutlineIndexTest : public ::testing::Test {
 protected:
  void expectOutlinesMatch(const std::string& after) {
    SCOPED_TRACE(after);
    for (const Ref<Project>& project : world->application()->GetProjects()->Items()) {
      const auto& data = world->state().findProject(project->FullName(), true);
      ASSERT_TRUE(data);
      EXPECT_EQ(reportedOutline(project), expectedOutline(*data)) << project->Name();
      EXPECT_EQ(project->GetTasks()->Count(), static_cast<int32_t>(viewOf(*data).size()))
          << project->Name();
    }
  }

  Ref<Project> master() { return projectNamed(*world, "Master.mpp"); }

  std::shared_ptr<World> world = worldOf(kPlans);
};

TEST_F(OutlineIndexTest, EveryChangeOfStructureIsSeenByTheNextOutlineCall) {
  const int32_t outlineLevel =
      CLng(world->application()->FieldNameToFieldConstant("Outline Level", 0));
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"loading", [] {}},
      {"a task added inside a summary",
       [&] { master()->GetTasks()->Add(Variant("X2"), Variant(5)); }},
      {"a task added at the end", [&] { master()->GetTasks()->Add(Variant("C"), Variant()); }},
      {"a summary task deleted", [&] { taskNamed(master(), "X")->Delete(); }},
      {"a task indented", [&] { taskNamed(master(), "B")->SetField(outlineLevel, "2"); }},
      {"a task outdented", [&] { taskNamed(master(), "X2")->SetField(outlineLevel, "1"); }},
      {"a project inserted",
       [&] {
         master()->Activate();
         std::string file = "/w/Other.mpp";
         world->createGlobal()->ConsolidateProjects(file, Variant(false), Variant(true));
       }},
      {"an inserted project's task added",
       [&] { projectNamed(*world, "Sub.mpp")->GetTasks()->Add(Variant("S0"), Variant(1)); }},
      {"an inserted project closed",
       [&] {
         projectNamed(*world, "Other.mpp")->Activate();
         world->application()->FileClose(Variant(0));
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    expectOutlinesMatch(what);
  }
  // The changes were seen: S0 sits below the task standing for Sub.
  EXPECT_EQ(taskNamed(master(), "S0")->OutlineParent()->Name(), "T-SUB");
}

}  // namespace
}  // namespace marlowick::sim::testing
