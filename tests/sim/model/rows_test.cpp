// Task and resource rows: IDs renumber, unique IDs never change; dependencies belong to both
// tasks; assignments; deletion.
#include "common/convert.hpp"
#include "sim/model/errors.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

// The rows carry no uid, so the loader hands them out; the tests expect the next task added to get
// unique ID 6 and the next resource 3. B1 and B2 stand at outline level 2, which makes them
// subtasks of B. Row IDs are A 1, B 2, B1 3, B2 4 and C 5, the numbers later tests pass as
// positions.
constexpr const char* kPlan = R"({"projects": [{
  "name": "Plan.mpp", "summary": {"name": "PLAN-1"},
  "tasks": [{"name": "A"}, {"name": "B"}, {"name": "B1", "outlineLevel": 2},
            {"name": "B2", "outlineLevel": 2}, {"name": "C"}],
  "resources": [{"name": "Anna"}, {"name": "Bob"}]}]})";

class RowsTest : public ::testing::Test {
 protected:
  // plan is initialised from world, so world must be declared first. GoogleTest builds a new
  // fixture for each test, so rows deleted in one test are back in the next.
  std::shared_ptr<World> world = worldOf(kPlan);
  Ref<Project> plan = world->application()->ActiveProject();

  std::vector<int32_t> ids() {
    std::vector<int32_t> out;
    for (auto& t : plan->GetTasks()->Items()) out.push_back(t->ID());
    return out;
  }
  Ref<Task> task(const std::string& name) { return taskNamed(plan, name); }
};

TEST_F(RowsTest, AddRenumbersIdsAndKeepsUniqueIds) {
  int32_t bUid = task("B")->UniqueID();
  Ref<Task> added = plan->GetTasks()->Add(Variant("N"), Variant(2));
  EXPECT_EQ(namesOf(plan->GetTasks()), (std::vector<std::string>{"A", "N", "B", "B1", "B2", "C"}));
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(added->ID(), 2);
  EXPECT_EQ(added->UniqueID(), 6);
  EXPECT_EQ(task("B")->ID(), 3);
  EXPECT_EQ(task("B")->UniqueID(), bUid);
}

TEST_F(RowsTest, AddTakesTheOutlineLevelOfTheRowItIsInsertedBefore) {
  // The row standing at the given position decides the level: 4 holds B2 at level 2, so the parent
  // is B; 2 holds B at level 1, so the parent is the project summary task; 6 is one past the five
  // rows and appends.
  struct Case {
    int32_t before;
    const char* parent;
  } cases[] = {{4, "B"}, {2, "PLAN-1"}, {6, "PLAN-1"}};  // before B1, before B, appended after C
  for (const Case& c : cases) {
    Ref<Task> added = plan->GetTasks()->Add(Variant("N"), Variant(c.before));
    EXPECT_EQ(added->OutlineParent()->Name(), c.parent) << c.before;
    // Back to five rows, or the positions of the next case would point at other rows.
    added->Delete();
  }
  // With five rows the accepted positions run from 1 to 6, so 7 and 0 are just outside.
  EXPECT_EQ(errorOf([&] { plan->GetTasks()->Add(Variant("N"), Variant(7)); }), kInvalidArgument);
  EXPECT_EQ(errorOf([&] { plan->GetTasks()->Add(Variant("N"), Variant(0)); }), kInvalidArgument);
}

TEST_F(RowsTest, DeletingASummaryTaskDeletesItsSubtasksAndUniqueIdsAreNotReused) {
  task("B")->Delete();
  EXPECT_EQ(namesOf(plan->GetTasks()), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2}));
  task("C")->Delete();  // the largest unique ID so far
  // Only A, with a smaller unique ID, is left, so 6 shows that the next number is remembered and
  // not worked out from the rows that remain.
  EXPECT_EQ(plan->GetTasks()->Add(Variant("N"), Variant())->UniqueID(), 6);
}

TEST_F(RowsTest, AViewOfADeletedRowFailsEveryCall) {
  Ref<Task> b1 = task("B1");
  task("B")->Delete();
  EXPECT_EQ(errorOf([&] { b1->Name(); }), kNotAvailable);
  EXPECT_EQ(errorOf([&] { b1->GetField(188743694); }), kNotAvailable);
  EXPECT_EQ(errorOf([&] { plan->ProjectSummaryTask()->Delete(); }), kInvalidArgument);
}

TEST_F(RowsTest, ADependencyBelongsToBothTasksAndGoesFromBoth) {
  Ref<Task> a = task("A"), c = task("C");
  // Add is called on the successor and given the predecessor, so the link runs from a to c. A lag
  // of 2d is two days of 8 hours, 2 * 480 = 960 minutes.
  Ref<TaskDependency> d = c->GetTaskDependencies()->Add(a, Variant(1), Variant("2d"));
  for (Ref<Task> t : {a, c}) {
    ASSERT_EQ(t->GetTaskDependencies()->Count(), 1);
    Ref<TaskDependency> seen = t->GetTaskDependencies()->Items()[0];
    EXPECT_EQ(seen->From()->Name(), "A");
    EXPECT_EQ(seen->To()->Name(), "C");
    EXPECT_EQ(seen->Lag(), Variant(960));
  }
  EXPECT_EQ(namesOf(c->PredecessorTasks()), std::vector<std::string>{"A"});
  EXPECT_EQ(a->PredecessorTasks()->Count(), 0);
  // Deleted from the predecessor's side, the link must vanish from C too, and d, a view obtained
  // earlier, must fail.
  a->GetTaskDependencies()->Items()[0]->Delete();
  EXPECT_EQ(c->GetTaskDependencies()->Count(), 0);
  EXPECT_EQ(errorOf([&] { d->Lag(); }), kNotAvailable);

  c->GetTaskDependencies()->Add(a, Variant(), Variant());
  a->Delete();
  EXPECT_EQ(c->GetTaskDependencies()->Count(), 0);
}

TEST_F(RowsTest, DependenciesTheApplicationRefuses) {
  Ref<Task> a = task("A"), b = task("B"), b1 = task("B1"), c = task("C");
  // A valid link from A to C, there so that the circular case below, C to A, has a loop to close.
  c->GetTaskDependencies()->Add(a, Variant(1), Variant());
  struct Case {
    const char* what;
    Ref<Task> to, from;
    Variant type, lag;
  } cases[] = {
      {"type 4", c, b1, Variant(4), Variant()},
      {"to itself", c, c, Variant(1), Variant()},
      {"circular", a, c, Variant(1), Variant()},
      {"summary to its subtask", b1, b, Variant(1), Variant()},
      {"bad lag", c, b1, Variant(1), Variant("soon")},
      {"no task", c, Ref<Task>(), Variant(1), Variant()},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(errorOf([&] { k.to->GetTaskDependencies()->Add(k.from, k.type, k.lag); }),
              kInvalidArgument)
        << k.what;
  }
}

TEST_F(RowsTest, LagsAreKeptAsTheApplicationReportsThem) {
  // A day counts as 480 minutes, a week as 5 days (2400) and a month as 20 days (9600); an elapsed
  // day has 24 hours, so 2ed is 2 * 1440 = 2880. A text without a unit is in minutes, 2.5 is
  // stored as 2, and a percentage stays a text.
  struct Case {
    Variant written, read;
  } cases[] = {
      {Variant("3D"), Variant(1440)},   {Variant("2h"), Variant(120)},
      {Variant("1w"), Variant(2400)},   {Variant("30m"), Variant(30)},
      {Variant("2ed"), Variant(2880)},  {Variant("1mo"), Variant(9600)},
      {Variant("-1d"), Variant(-480)},  {Variant("90"), Variant(90)},
      {Variant(90), Variant(90)},       {Variant(2.5), Variant(2)},
      {Variant("50%"), Variant("50%")},
  };
  Ref<TaskDependency> d = task("C")->GetTaskDependencies()->Add(task("A"), Variant(), Variant());
  for (const Case& c : cases) {
    d->SetLag(c.written);
    EXPECT_EQ(d->Lag(), c.read) << CStr(c.written);
  }
  EXPECT_EQ(errorOf([&] { d->SetLag(Variant("3 fortnights")); }), kInvalidArgument);
  EXPECT_EQ(errorOf([&] { d->SetType(7); }), kInvalidArgument);
  d->SetType(3);
  EXPECT_EQ(d->Type(), 3);
}

TEST_F(RowsTest, AssignmentsByTaskAndResourceId) {
  Ref<Task> c = task("C");
  Ref<Resource> bob = plan->GetResources()->Items()[1];
  // Add takes row IDs, here 5 for C and 2 for Bob, who is Items()[1] because the vector counts
  // from 0.
  Ref<Assignment> a = c->GetAssignments()->Add(Variant(c->ID()), Variant(bob->ID()), Variant());
  EXPECT_EQ(a->ResourceUniqueID(), bob->UniqueID());
  EXPECT_EQ(c->GetResources()->Items()[0]->Name(), "Bob");
  a->SetWork(Variant("8H"));
  a->SetDelay(Variant("2D"));
  EXPECT_EQ(a->Work(), Variant(480));
  EXPECT_EQ(a->Delay(), Variant(960));
  EXPECT_EQ(errorOf([&] { a->SetWork(Variant("abc")); }), kInvalidArgument);
  // A percentage is a valid lag for a dependency but not an amount of work.
  EXPECT_EQ(errorOf([&] { a->SetWork(Variant("50%")); }), kInvalidArgument);
  EXPECT_EQ(errorOf([&] { c->GetAssignments()->Add(Variant(5), Variant(2), Variant()); }),
            kInvalidArgument);  // already assigned
  EXPECT_EQ(errorOf([&] { c->GetAssignments()->Add(Variant(5), Variant(9), Variant()); }),
            kInvalidArgument);
  // Deleting the resource deletes its assignment, so the count on the task falls to 0 and the held
  // view a fails.
  bob->Delete();
  EXPECT_EQ(c->GetAssignments()->Count(), 0);
  EXPECT_EQ(errorOf([&] { a->Work(); }), kNotAvailable);
}

TEST_F(RowsTest, ResourcesRenumberToo) {
  Ref<Resources> resources = plan->GetResources();
  Ref<Resource> cara = resources->Add(Variant("Cara"), Variant(1));
  EXPECT_EQ(cara->ID(), 1);
  EXPECT_EQ(cara->UniqueID(), 3);
  EXPECT_EQ(resources->Items()[1]->Name(), "Anna");
  EXPECT_EQ(resources->Items()[1]->ID(), 2);
  EXPECT_EQ(errorOf([&] { resources->Add(Variant("Kowalska, Anna"), Variant()); }),
            kInvalidArgument);
}

}  // namespace
}  // namespace marlowick::sim::testing
