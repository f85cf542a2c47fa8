// Task structure relations: project to task, task links and the outline walk.
#include "export/task_relations.hpp"

#include <gtest/gtest.h>

#include "export/export_fixture.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::Rows;
using testing::rowsOf;
using testing::task;

json linked(json row, int predecessorUid, const json& lag, int type = 1) {
  row["predecessors"].push_back({{"uid", predecessorUid}, {"type", type}, {"lag", lag}});
  return row;
}

// Flat: A, B (after A), C, summary S over X and Y (after C), X over X1 (after Y), and T-SUB
// standing for Sub.
// Sub: S1 over S2 and S3 (after S2).
json structureWorld() {
  json flat = testing::project("FLAT-DOC", "/data/Flat.mpp");
  json sub = task("T-SUB", 8);
  sub["subproject"] = "/data/Sub.mpp";
  flat["tasks"] = {task("A", 1),
                   linked(task("B", 2), 1, 480),
                   task("C", 3),
                   task("S", 4),
                   task("X", 5, 2),
                   linked(task("X1", 6, 3), 7, "1w"),
                   linked(task("Y", 7, 2), 3, "50%", 3),
                   sub};
  json subProject = testing::project("SUB-DOC", "/data/Sub.mpp");
  subProject["tasks"] = {task("S1", 1), task("S2", 2, 2), linked(task("S3", 3, 2), 2, "2d")};
  return testing::world({flat, subProject});
}

using Routine = Ref<Collection> (*)(const std::string&);

class TaskRelationsTest : public testing::ExportTest {};

TEST_F(TaskRelationsTest, ProjectToTaskInBothViews) {
  attach(structureWorld());
  const struct {
    const char* name;
    Routine routine;
    Rows relations;
  } cases[] = {
      {"MSProjGetProjToTaskRel",
       MSProjGetProjToTaskRel,
       {{"FLAT-DOC", "A", "0%"},
        {"FLAT-DOC", "C", "0%"},  // B has a predecessor
        {"FLAT-DOC", "S", "0%"},  // a summary task without one is a first task too
        {"FLAT-DOC", "T-SUB", "0%"},
        {"T-SUB", "SUB-DOC", "1%"},
        {"SUB-DOC", "S1", "0%"}}},
      {"MSProjGetWBSProjToTaskRel",
       MSProjGetWBSProjToTaskRel,
       {{"FLAT-DOC", "A", "0%"},
        {"FLAT-DOC", "B", "0%"},
        {"FLAT-DOC", "C", "0%"},
        {"FLAT-DOC", "S", "0%"},
        {"FLAT-DOC", "T-SUB", "0%"},
        {"T-SUB", "SUB-DOC", "1%"},
        {"SUB-DOC", "S1", "0%"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    EXPECT_EQ(rowsOf(c.routine("ROOT")), c.relations);
    EXPECT_EQ(gErrNumber, 0);
    EXPECT_EQ(framed(c.name), (std::vector<std::string>{std::string("WriteIn\t") + c.name,
                                                        std::string("WriteOut\t") + c.name}));
  }
}

TEST_F(TaskRelationsTest, InsertedProjectTaskWithoutMatchingEntryHasNoDocument) {
  attach(structureWorld());
  // The inserted project's name no longer occurs in the file name the task holds.
  gMSProjApp->GetProjects()->Item(Variant("Sub.mpp"))->SetName("Other.mpp");
  for (Routine routine : {MSProjGetProjToTaskRel, MSProjGetWBSProjToTaskRel}) {
    Rows rows = rowsOf(routine("ROOT"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], (std::vector<std::string>{"T-SUB", "1%"}));
    EXPECT_EQ(gErrNumber, 0);
  }
}

TEST_F(TaskRelationsTest, EachLinkOnceWithItsTypeAndLag) {
  attach(structureWorld());
  EXPECT_EQ(rowsOf(MSProjGetTaskToTaskRel("ROOT", VbFalse)),
            (Rows{{"A", "B", "1&", "8#", "1%"},
                  {"C", "Y", "3&", "50&"},  // a percentage lag: four elements
                  {"Y", "X1", "1&", "1&", "3%"},
                  {"S2", "S3", "1&", "2&", "2%"}}));
  EXPECT_EQ(gErrNumber, 0);
}

TEST_F(TaskRelationsTest, SelectedTasksGiveTheirLinksToAnyTask) {
  const struct {
    const char* selection;
    Rows relations;
  } cases[] = {
      {R"([["Flat.mpp", 1], ["Flat.mpp", 2]])", {{"A", "B", "1&", "8#", "1%"}}},
      {R"([["Flat.mpp", 3]])", {{"C", "Y", "3&", "50&"}}},
      {R"([["Sub.mpp", 2], ["Flat.mpp", 6]])",
       {{"S2", "S3", "1&", "2&", "2%"}, {"Y", "X1", "1&", "1&", "3%"}}},
      {R"([])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    json w = structureWorld();
    w["selection"] = {{"tasks", json::parse(c.selection)}};
    attach(w);
    EXPECT_EQ(rowsOf(MSProjGetTaskToTaskRel("NOSUCHDOC", VbTrue)), c.relations);
    EXPECT_EQ(gErrNumber, 0);
  }
}

TEST_F(TaskRelationsTest, LinksBetweenTheSameRevisionNamesComeOnce) {
  json flat = testing::project("P", "/data/P.mpp");
  json a = task("", 1), b = task("", 2), c = task("", 3);
  flat["tasks"] = {a, linked(b, 1, 0), linked(c, 2, 0)};
  attach(testing::world({flat}));
  EXPECT_EQ(rowsOf(MSProjGetTaskToTaskRel("ROOT", VbFalse)), (Rows{{"", "", "1&", "0#", "1%"}}));
}

TEST_F(TaskRelationsTest, OutlineWalkGoesLevelByLevelBelowTheTopLevel) {
  attach(structureWorld());
  EXPECT_EQ(rowsOf(MSProjGetWBSTaskToTaskRel("ROOT")),
            (Rows{{"S", "X"}, {"S", "Y"}, {"X", "X1"}, {"S1", "S2"}, {"S1", "S3"}}));

  attach(testing::deepOutlineWorld());
  EXPECT_EQ(rowsOf(MSProjGetWBSTaskToTaskRel("ROOT")), testing::kDeepOutlineWalk);
  EXPECT_EQ(gErrNumber, 0);
}

TEST_F(TaskRelationsTest, DuplicatePendingNameSkipsTheRestOfThatExpansionAndIsReported) {
  json p = testing::project("P", "/data/P.mpp");
  p["tasks"] = {task("S", 1),     task("DUP", 2, 2), task("K1", 3, 3), task("DUP", 4, 2),
                task("K2", 5, 3), task("Z", 6, 2),   task("T", 7),     task("T1", 8, 2)};
  attach(testing::world({p}));
  // Expanding S fails on the second DUP: Z is skipped, the walk goes on with the first DUP and T.
  EXPECT_EQ(rowsOf(MSProjGetWBSTaskToTaskRel("ROOT")),
            (Rows{{"S", "DUP"}, {"S", "DUP"}, {"T", "T1"}, {"DUP", "K1"}}));
  // The later expansions cleared the error state; the walk still ends with the failure, logged
  // by the expansion and again by the walk.
  EXPECT_EQ(gErrNumber, err::DuplicateKey);
  const std::vector<std::string> pair = {
      "ErrNo: 457", "ErrMsg: This key is already associated with an element of this collection"};
  std::vector<std::string> twice = pair;
  twice.insert(twice.end(), pair.begin(), pair.end());
  EXPECT_EQ(texts("WriteError"), twice);
  EXPECT_EQ(lines().back(), "WriteOut\tMSProjGetWBSTaskToTaskRel");
}

TEST_F(TaskRelationsTest, FailedExpansionInTheMiddleOfTheWalkIsReported) {
  attach(structureWorld());
  // The fifth is S's expansion (after the summary task's, A's, B's and C's): its relations
  // and those below it are missing; the walk goes on to Sub.
  world_->failCall("Task.OutlineChildren", 5, 1004, "Simulated failure");
  EXPECT_EQ(rowsOf(MSProjGetWBSTaskToTaskRel("ROOT")), (Rows{{"S1", "S2"}, {"S1", "S3"}}));
  EXPECT_EQ(gErrNumber, 1004);
  EXPECT_EQ(gErrDescription, "Simulated failure");
}

TEST_F(TaskRelationsTest, AddChildrenByLevelCreatesThePendingDictionaryOnlyForSummaries) {
  attach(structureWorld());
  Ref<Task> s = gMSProjApp->ActiveProject()->GetTasks()->Items()[3];
  Ref<Collection> result = Ref<Collection>(std::make_shared<Collection>());
  std::shared_ptr<Dictionary> pending;
  MSProjAddChildrenByLevel(s, result, pending);
  EXPECT_EQ(rowsOf(result), (Rows{{"S", "X"}, {"S", "Y"}}));
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->keys(), (std::vector<std::string>{"X"}));

  Ref<Task> a = gMSProjApp->ActiveProject()->GetTasks()->Items()[0];
  std::shared_ptr<Dictionary> none;
  MSProjAddChildrenByLevel(a, result, none);
  EXPECT_FALSE(none);
  EXPECT_EQ(framed("MSProjAddChildrenByLevel").size(), 4u);  // in and out, on every call
}

TEST_F(TaskRelationsTest, DocumentThatNamesNothingGivesAnEmptyResultAndError91) {
  attach(structureWorld());
  const Routine routines[] = {
      MSProjGetProjToTaskRel, MSProjGetWBSProjToTaskRel, MSProjGetWBSTaskToTaskRel,
      [](const std::string& id) { return MSProjGetTaskToTaskRel(id, VbFalse); },
      [](const std::string& id) { return MSProjGetTaskToTaskRel(id, VbBool(1)); }};
  for (Routine routine : routines) {
    log().clear();
    EXPECT_EQ(routine("NOSUCHDOC")->count(), 0);
    EXPECT_EQ(gErrNumber, err::ObjectNotSet);
    EXPECT_EQ(texts("WriteError").size(), 2u);
  }
}

}  // namespace
}  // namespace marlowick
