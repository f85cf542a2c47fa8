// Inserted projects: each is its own project, reachable from the master's subproject entries, its
// tasks listed in the master's collection under the task that stands for it.
#include "sim/model/errors.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

// Master holds Sub through task S, and Sub holds Deep through task D, one given by full name and
// one by name. Sub has no window and can only be loaded because it is inserted; Deep has one and
// is counted among the open projects.
constexpr const char* kMaster = R"({"projects": [
  {"name": "Master.mpp", "fullName": "/w/Master.mpp", "summary": {"name": "MASTER"},
   "tasks": [{"name": "M1"}, {"name": "S", "subproject": "/w/Sub.mpp"}, {"name": "M2"}]},
  {"name": "Sub.mpp", "fullName": "/w/Sub.mpp", "window": false, "summary": {"name": "SUB"},
   "tasks": [{"name": "X"}, {"name": "D", "subproject": "Deep.mpp"}, {"name": "Y"},
             {"name": "Y1", "outlineLevel": 2}]},
  {"name": "Deep.mpp", "summary": {"name": "DEEP"}, "tasks": [{"name": "Z"}]}]})";

class SubprojectsTest : public ::testing::Test {
 protected:
  // The order of these members matters: master needs world, and sub needs master. sub is taken
  // from the subproject entry, because a project without a window is not in the list of open
  // projects.
  std::shared_ptr<World> world = worldOf(kMaster);
  Ref<Project> master = world->application()->ActiveProject();
  Ref<Project> sub = master->GetSubprojects()->Items()[0]->SourceProject();
};

TEST_F(SubprojectsTest, TheMastersCollectionListsInsertedTasksAfterTheTaskStandingForThem) {
  // The listing goes depth first: after S come X and D, after D comes Deep's Z, then Y and Y1, and
  // only then M2; 3 + 4 + 1 = 8 tasks.
  EXPECT_EQ(namesOf(master->GetTasks()),
            (std::vector<std::string>{"M1", "S", "X", "D", "Z", "Y", "Y1", "M2"}));
  EXPECT_EQ(master->GetTasks()->Count(), 8);
  EXPECT_EQ(namesOf(sub->GetTasks()), (std::vector<std::string>{"X", "D", "Z", "Y", "Y1"}));
  Ref<Task> z = taskNamed(master, "Z");
  EXPECT_EQ(z->Parent()->Name(), "Deep.mpp");
  EXPECT_EQ(z->ID(), 1);  // IDs are per project
  // Sixth in the master's collection, but third in Sub after X and D; Z does not count, as it
  // belongs to Deep.
  EXPECT_EQ(taskNamed(master, "Y")->ID(), 3);
}

TEST_F(SubprojectsTest, TheOutlineParentDependsOnTheCollectionTheTaskWasReachedThrough) {
  // X is tried through both projects: through the master its parent is S, the task Sub hangs
  // under, and through Sub itself it is the summary task SUB.
  struct Case {
    Ref<Project> through;
    const char* task;
    const char* parent;
  } cases[] = {
      {master, "X", "S"}, {master, "Z", "D"}, {master, "Y1", "Y"}, {master, "M1", "MASTER"},
      {sub, "X", "SUB"},  {sub, "Z", "D"},    {sub, "Y", "SUB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(taskNamed(c.through, c.task)->OutlineParent()->Name(), c.parent) << c.task;
  }
  // Direct children only: Z is under D and Y1 under Y.
  EXPECT_EQ(namesOf(taskNamed(master, "S")->OutlineChildren()),
            (std::vector<std::string>{"X", "D", "Y"}));
  EXPECT_EQ(namesOf(master->ProjectSummaryTask()->OutlineChildren()),
            (std::vector<std::string>{"M1", "S", "M2"}));
  EXPECT_TRUE(master->ProjectSummaryTask()->OutlineParent().isNothing());
}

TEST_F(SubprojectsTest, SubprojectEntriesNameTheFileAndItsProject) {
  Ref<Subprojects> entries = master->GetSubprojects();
  // Deep is no entry of the master, since Sub inserts it; it is reached through Sub's own entries.
  ASSERT_EQ(entries->Count(), 1);
  Ref<Subproject> entry = entries->Items()[0];
  EXPECT_EQ(entry->Path(), "/w/Sub.mpp");
  EXPECT_EQ(taskNamed(master, "S")->Subproject(), "/w/Sub.mpp");
  EXPECT_EQ(sub->ProjectSummaryTask()->Name(), "SUB");
  EXPECT_EQ(sub->GetSubprojects()->Items()[0]->SourceProject()->Name(), "Deep.mpp");
  // Sub has no window: it is reachable only through the master.
  EXPECT_EQ(world->application()->GetProjects()->Count(), 2);
  EXPECT_EQ(errorOf([&] { sub->Activate(); }), kNotAvailable);
}

TEST_F(SubprojectsTest, DeletingTheTaskStandingForAProjectRemovesTheEntry) {
  // Sub has no window, so the entry was what kept it in the world; once S is gone, even the
  // reference held by the fixture fails.
  taskNamed(master, "S")->Delete();
  EXPECT_EQ(master->GetSubprojects()->Count(), 0);
  EXPECT_EQ(namesOf(master->GetTasks()), (std::vector<std::string>{"M1", "M2"}));
  EXPECT_EQ(errorOf([&] { sub->Name(); }), kNotAvailable);  // nothing holds it any more
}

TEST(ActiveProject, TheNextOpenProjectBecomesActiveOnClose) {
  // The active name is matched without regard to case. Closing B activates C, the next one;
  // closing C, the last, wraps round to A.
  auto world = worldOf(R"({"projects": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
                           "active": "b"})");
  Ref<Application> app = world->application();
  std::vector<std::string> actives;
  for (int i = 0; i < 3; ++i) {
    actives.push_back(app->ActiveProject()->Name());
    app->FileClose(Variant(0));
  }
  EXPECT_EQ(actives, (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(errorOf([&] { app->ActiveProject(); }), kNotAvailable);
  EXPECT_EQ(errorOf([&] { app->FileClose(Variant(1)); }), kNotAvailable);
  EXPECT_EQ(app->GetProjects()->Count(), 0);
}

TEST(ActiveProject, ProjectsAreFoundByPositionNameOrFullNameInAnyCase) {
  auto world = worldOf(R"({"projects": [{"name": "A.mpp", "fullName": "/x/A.mpp"},
                                        {"name": "B.mpp"}]})");
  Ref<Projects> projects = world->application()->GetProjects();
  EXPECT_EQ(projects->Item(Variant(2))->Name(), "B.mpp");
  EXPECT_EQ(projects->Item(Variant("/X/a.MPP"))->Name(), "A.mpp");
  EXPECT_EQ(projects->Item(Variant("b.mpp"))->Name(), "B.mpp");
  // Positions count from 1, so with two projects 0 and 3 are just outside.
  for (Variant missing : {Variant(0), Variant(3), Variant("C.mpp")}) {
    EXPECT_EQ(errorOf([&] { projects->Item(missing); }), kInvalidArgument);
  }
  projects->Item(Variant(2))->Activate();
  EXPECT_EQ(world->application()->ActiveProject()->Name(), "B.mpp");
}

}  // namespace
}  // namespace marlowick::sim::testing
