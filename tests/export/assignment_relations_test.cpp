// Task-resource relations: one per assignment, with work and delay as amounts.
#include "export/assignment_relations.hpp"

#include <gtest/gtest.h>

#include "export/export_fixture.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::Rows;
using testing::rowsOf;
using testing::task;

// The row is taken by value and returned, so calls can be nested to give one task several
// assignments; the first push_back turns the absent entry into an array. A number for work or
// delay counts as minutes, while a text carries its own unit.
json assigned(json row, int resourceUid, const json& work, const json& delay) {
  row["assignments"].push_back({{"resource", resourceUid}, {"work", work}, {"delay", delay}});
  return row;
}

// Plan: A with R-1 and M-1 (a material resource), B with none, T-SUB standing for Sub.
// Sub: S1 with R-2.
json assignmentWorld() {
  json plan = testing::project("PLAN-DOC", "/data/Plan.mpp");
  json sub = task("T-SUB", 3);
  sub["subproject"] = "/data/Sub.mpp";
  plan["tasks"] = {assigned(assigned(task("A", 1), 1, 480, 0), 2, "3d", "1w"), task("B", 2), sub};
  plan["resources"] = {testing::resource("R-1", 1), testing::resource("M-1", 2, 1)};
  json subProject = testing::project("SUB-DOC", "/data/Sub.mpp");
  // json::array keeps a single entry a list, where bare braces around one value may yield the
  // value itself. R-2 has uid 1 like R-1 in Plan, so a resource looked up in the wrong project
  // would show as a wrong name.
  subProject["resources"] = json::array({testing::resource("R-2", 1)});
  subProject["tasks"] = json::array({assigned(task("S1", 1), 1, 90, "2h")});
  return testing::world({plan, subProject});
}

class AssignmentRelationsTest : public testing::ExportTest {};

TEST_F(AssignmentRelationsTest, OneRelationPerAssignmentWithWorkAndDelay) {
  attach(assignmentWorld());
  // Numbers are divided by 60 and marked as hours: 480 gives 8# with unit 1%, 90 gives 1.5#. Texts
  // keep their unit, so 3d gives 3# with 2%. B and T-SUB have no assignment and add no row.
  EXPECT_EQ(rowsOf(MSProjGetTaskToResRel("ROOT", VbFalse)),
            (Rows{{"A", "R-1", "8#", "1%", "0#", "1%"},
                  {"A", "M-1", "3#", "2%", "1#", "3%"},        // not filtered by resource type
                  {"S1", "R-2", "1.5#", "1%", "2#", "1%"}}));  // once, under Sub
  EXPECT_EQ(gErrNumber, 0);
  EXPECT_EQ(framed("MSProjGetTaskToResRel"),
            (std::vector<std::string>{"WriteIn\tMSProjGetTaskToResRel",
                                      "WriteOut\tMSProjGetTaskToResRel"}));
  EXPECT_EQ(rowsOf(MSProjGetTaskToResRel("sub-doc", VbFalse)),
            (Rows{{"S1", "R-2", "1.5#", "1%", "2#", "1%"}}));
}

TEST_F(AssignmentRelationsTest, SelectedTasksIgnoreTheDocument) {
  const struct {
    const char* selection;
    Rows relations;
  } cases[] = {
      {R"([["Sub.mpp", 1], ["Plan.mpp", 2]])", {{"S1", "R-2", "1.5#", "1%", "2#", "1%"}}},
      {R"([["Plan.mpp", 2]])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    json w = assignmentWorld();
    w["selection"] = {{"tasks", json::parse(c.selection)}};
    attach(w);
    // B is selected in both cases but has no assignment, so the second result is empty without
    // being an error.
    EXPECT_EQ(rowsOf(MSProjGetTaskToResRel("NOSUCHDOC", VbTrue)), c.relations);
    EXPECT_EQ(gErrNumber, 0);
  }
}

TEST_F(AssignmentRelationsTest, DocumentThatNamesNothingGivesAnEmptyResultAndError91) {
  attach(assignmentWorld());
  EXPECT_EQ(MSProjGetTaskToResRel("NOSUCHDOC", VbFalse)->count(), 0);
  EXPECT_EQ(gErrNumber, err::ObjectNotSet);
  EXPECT_EQ(texts("WriteError").size(), 2u);
}

TEST_F(AssignmentRelationsTest, FailureKeepsTheRelationsBefore) {
  attach(assignmentWorld());
  // The second Delay read belongs to M-1 on A. Its unfinished relation is dropped and the walk
  // ends there, so S1 is missing too.
  world_->failCall("Assignment.Delay", 2, 1004, "Simulated failure");
  EXPECT_EQ(rowsOf(MSProjGetTaskToResRel("ROOT", VbFalse)),
            (Rows{{"A", "R-1", "8#", "1%", "0#", "1%"}}));
  EXPECT_EQ(gErrNumber, 1004);
  EXPECT_EQ(gErrDescription, "Simulated failure");
}

}  // namespace
}  // namespace marlowick
