// The export keywords as the host writes them, through GetValue, on an attached application whose
// revision fields an Integration object has set.
#include <gtest/gtest.h>

#include <optional>

#include "export/export_fixture.hpp"
#include "integration/integration.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::Rows;
using testing::rowsOf;

// B names no link type, and the row {"A", "B", "1&", "8#", "1%"} expected below shows that it then
// counts as type 1; the lag of 480 comes out as "8#". B alone is selected and has the one
// assignment, so the selected-task keyword yields a single row.
json linkedWorld() {
  json p = testing::project("P-DOC", "/data/P.mpp");
  json b = testing::task("B", 2);
  b["predecessors"] = {{{"uid", 1}, {"lag", 480}}};
  b["assignments"] = {{{"resource", 1}, {"work", "2d"}, {"delay", 0}}};
  p["tasks"] = {testing::task("A", 1), b};
  p["resources"] = json::array({testing::resource("R", 1)});
  p["tasks"][0]["fields"]["Text1"] = "one";
  json w = testing::world({p});
  w["selection"] = json::parse(R"({"tasks": [["P.mpp", 2]]})");
  return w;
}

class ValueQueryTest : public testing::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    object_.emplace();  // sets the revision fields and drops the application reference
    // Attach after the Integration is built: its constructor would drop the application reference
    // that an earlier attach had set.
    attach(linkedWorld());
  }
  void TearDown() override {
    object_.reset();
    ExportTest::TearDown();
  }

  Variant getValue(const std::string& objid, const std::string& name) {
    return object_->CADintegr2_GetValue(objid, name);
  }

  std::optional<Integration> object_;
};

// The trace of a name that selects no routine: connecting is logged in and out, with nothing
// between that and the closing line.
const std::vector<std::string> kFrameOnly = {
    "WriteIn\tIntegration.CADintegr2_GetValue", "WriteIn\tMSProjConnect",
    "WriteOut\tMSProjConnect", "WriteOut\tIntegration.CADintegr2_GetValue"};

TEST_F(ValueQueryTest, KeywordsInAnyCaseAndWithBlanksSelectTheirRoutine) {
  const struct {
    const char* name;
    const char* routine;  // the label the routine traces
    Rows result;
  } cases[] = {
      {"PM_TASKS,Text1", "MSProjGetTaskRef", {}},
      {" rel_dummy ", nullptr, {}},
      {"  RelTask2Task  ", "MSProjGetTaskToTaskRel", {{"A", "B", "1&", "8#", "1%"}}},
      {"relselectedtask2res", "MSProjGetTaskToResRel", {{"B", "R", "2#", "2%", "0#", "1%"}}},
      {"RELPROJ2TASK,ignored", "MSProjGetProjToTaskRel", {{"P-DOC", "A", "0%"}}},
      {"relwbsproj2task",
       "MSProjGetWBSProjToTaskRel",
       {{"P-DOC", "A", "0%"}, {"P-DOC", "B", "0%"}}},
      {"RELWBSTASK2TASK", "MSProjGetWBSTaskToTaskRel", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the log afresh for each name, so that the fixed index below counts from this call.
    log().clear();
    Variant result = getValue("ROOT", c.name);
    EXPECT_EQ(gErrNumber, 0);
    if (!c.routine) {
      EXPECT_TRUE(result.isEmpty());
      EXPECT_EQ(lines(), kFrameOnly);
      continue;
    }
    ASSERT_TRUE(result.isObject());
    ASSERT_GT(lines().size(), 3u);
    // Entries 0 to 2 are the entry into GetValue and the two connect lines, so entry 3 is the
    // first thing the chosen routine traces.
    EXPECT_EQ(lines()[3], std::string("WriteIn\t") + c.routine);
    // An empty result in the table means "not compared", not "no rows": PM_TASKS does return rows
    // here.
    if (!c.result.empty()) {
      EXPECT_EQ(rowsOf(result.as<Collection>()), c.result);
    }
  }
}

TEST_F(ValueQueryTest, FieldNamesAfterTheKeywordArePassedAsSplit) {
  Variant result = getValue("ROOT", " pm_tasks,Text1,Text1, Text1 ");
  Rows rows = rowsOf(result.as<Collection>());
  // Guards the access to rows[0]; the nine elements skipped below come before the requested
  // fields.
  ASSERT_EQ(rows.size(), 2u);
  // " Text1" keeps its blank and is no field name; the trailing blank went with the trim.
  EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 9, rows[0].end()),
            (std::vector<std::string>{"Text1=one"}));
}

TEST_F(ValueQueryTest, FailingRoutineIsLoggedTwice) {
  Variant result = getValue("NOSUCHDOC", "RELTASK2RES");
  ASSERT_TRUE(result.isObject());
  EXPECT_EQ(result.as<Collection>()->count(), 0);
  EXPECT_EQ(gErrNumber, err::ObjectNotSet);
  // One logging of an error writes two entries, number and message; the routine logs it, then
  // GetValue again, which makes four.
  EXPECT_EQ(texts("WriteError").size(), 4u);
}

}  // namespace
}  // namespace marlowick
