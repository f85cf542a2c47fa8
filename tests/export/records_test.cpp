// Project, task and resource records against the simulated application.
#include "export/records.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include <pugixml.hpp>

#include "export/export_fixture.hpp"
#include "support/shown_durations.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::Rows;
using testing::rowsOf;

// Plan inserts Sub; Sub's rows are listed in Plan's task collection too, below the task that
// stands for it. Other is open but outside the family.
json planWorld() {
  // Plan, Sub and Other each have a task and a resource with uid 1, so a uid identifies a row only
  // together with its project. The selections below therefore name the file as well.
  json plan = testing::project("PLAN-DOC", "/data/Plan.mpp");
  json a = testing::task("T-A", 1);
  // update merges these keys into the row and leaves its uid, name and fields as they were. Type 1
  // is exported as Fixed Duration.
  a.update({{"percentComplete", 50},
            {"type", 1},
            {"wbs", "1"},
            {"priority", 700},
            {"start", "2025-01-07T08:00:00"},
            {"finish", "2025-01-08T17:00:00"}});
  a["fields"]["Text1"] = "blue";
  a["fields"]["Text2"] = "two";
  json b = testing::task("", 2);  // no revision name yet
  // The helper stores Text30 even for a blank name; erasing it makes the row one whose revision
  // field was never set.
  b["fields"].erase("Text30");
  b["percentComplete"] = 100;
  json sub = testing::task("T-SUB", 3);
  sub["subproject"] = "/data/Sub.mpp";
  plan["tasks"] = {a, b, sub};
  // The last argument is the resource type: 0 by default for a work resource, 1 for material, and
  // 2 for cost as with C-2 below. Only type 0 is expected in resource records.
  plan["resources"] = {testing::resource("R-1", 1), testing::resource("M-1", 2, 1)};
  json subProject = testing::project("SUB-DOC", "/data/Sub.mpp");
  subProject["tasks"] = json::array({testing::task("T-S1", 1)});
  subProject["resources"] = {testing::resource("R-2", 1), testing::resource("C-2", 2, 2)};
  // No task names this file as its subproject, which is what keeps it out of the family although
  // it is loaded with the others.
  json other = testing::project("OTHER", "/data/Other.mpp");
  other["tasks"] = json::array({testing::task("T-O1", 1)});
  other["resources"] = json::array({testing::resource("R-O", 1)});
  return testing::world({plan, subProject, other});
}

class RecordsTest : public testing::ExportTest {
 protected:
  // The revision names of task or resource records.
  static std::vector<std::string> revNames(const Ref<Collection>& records) {
    std::vector<std::string> out;
    for (const Variant& r : *records) out.push_back(r.as<Dictionary>()->item("RevName").asString());
    return out;
  }
};

TEST_F(RecordsTest, TaskRecordHasTheNineFixedKeysInOrder) {
  attach(planWorld());
  Rows rows = rowsOf(MSProjGetTaskRef("ROOT", {"PM_TASKS"}, VbFalse));
  // The four records are A, the unnamed task, T-SUB and T-S1. The assertion is fatal because the
  // next checks index into the rows.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{
                "RevName=T-A", "RevDes=Task T-A", "TaskSDate=2025-01-07T08:00:00",
                "TaskEDate=2025-01-08T17:00:00", "TaskPriority=700&", "TaskType=Fixed Duration",
                "TaskStatus=On Schedule", "TaskPntCpt=50%", "TaskWBSCode=1"}));
  EXPECT_EQ(rows[1][0], "RevName=");  // an empty revision field is exported as it is
  EXPECT_EQ(rows[1][6], "TaskStatus=Complete");
  EXPECT_EQ(gErrNumber, 0);
  EXPECT_EQ(framed("MSProjGetTaskRef"),
            (std::vector<std::string>{"WriteIn\tMSProjGetTaskRef", "WriteOut\tMSProjGetTaskRef"}));
}

TEST_F(RecordsTest, EachRowIsExportedOnceUnderTheProjectThatOwnsIt) {
  attach(planWorld());
  // T-S1 can be reached through Plan's task collection and through Sub's. Only the ownership test
  // keeps it from appearing twice, and it places the task after all of Plan's rows.
  EXPECT_EQ(revNames(MSProjGetTaskRef("ROOT", {"PM_TASKS"}, VbFalse)),
            (std::vector<std::string>{"T-A", "", "T-SUB", "T-S1"}));
  // The document is matched without regard to case, and asking for the inserted project leaves out
  // the rows of the project above it.
  EXPECT_EQ(revNames(MSProjGetTaskRef("sub-doc", {"PM_TASKS"}, VbFalse)),
            (std::vector<std::string>{"T-S1"}));
  // Material and cost resources are not exported; R-2 comes once, from Sub's own walk.
  EXPECT_EQ(revNames(MSProjGetResRef("ROOT", {"PM_RESOURCES"}, VbFalse)),
            (std::vector<std::string>{"R-1", "R-2"}));
  EXPECT_EQ(gErrNumber, 0);
}

// Real schedules: "PM_TASKS" with Duration, Work and Milestone requested gives for every task
// what the file's own elements say, in the application's text ("1 day", "16 hrs", "3 emins",
// "No"), the duration in the unit of the task's DurationFormat.
TEST_F(RecordsTest, DurationWorkAndMilestoneOfARealScheduleAreTheFilesOwn) {
  for (const char* name : {"mspdirelations.xml", "task-durations-project2019-mspdi.xml",
                           "mspdinulltasks.xml", "task-text-project2003-mspdi.xml"}) {
    SCOPED_TRACE(name);
    const std::string file = std::string(MARLOWICK_FIXTURES) + "/mspdi/" + name;
    attach(json{{"projects", {{{"file", file}}}}});
    Rows rows =
        rowsOf(MSProjGetTaskRef("ROOT", {"PM_TASKS", "Duration", "Work", "Milestone"}, VbFalse));
    EXPECT_EQ(gErrNumber, 0);
    // The same file is parsed a second time with pugixml, so the expected values do not depend on
    // the simulated application's own reading of it.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(file.c_str()));
    std::vector<std::vector<std::string>> expected;
    for (pugi::xml_node task : document.document_element().child("Tasks").children("Task")) {
      // UID 0 is the project summary task, which gets no task record. The string_view makes this a
      // comparison of characters; comparing the two char pointers would compare addresses.
      if (std::string_view(task.child_value("UID")) == "0") continue;
      if (std::string_view(task.child_value("IsNull")) == "1") continue;  // passed over
      // The entries stand in the order the fields were requested, because the records are compared
      // by position.
      expected.push_back(
          {"Duration=" + testing::shownDuration(task.child_value("Duration"),
                                                std::atoi(task.child_value("DurationFormat"))),
           "Work=" + testing::shownWork(task.child_value("Work")),
           std::string("Milestone=") +
               (std::string_view(task.child_value("Milestone")) == "1" ? "Yes" : "No")});
    }
    // Equal sizes are required before the loop below, which uses one index for both lists.
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_GE(rows.size(), 4u);  // mspdinulltasks.xml has the fewest: 5
    for (size_t i = 0; i < rows.size(); ++i) {
      // Nine fixed keys and three requested fields make 12 entries; the check also keeps begin() +
      // 9 within the row.
      ASSERT_EQ(rows[i].size(), 12u);
      EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 9, rows[i].end()), expected[i]) << i;
    }
  }
}

TEST_F(RecordsTest, RequestedFieldsFollowTheFixedKeys) {
  json w = planWorld();
  // Number1 titled with a leading blank; the revision field titled as a fixed key is named.
  w["fieldTitles"] = {{"188743767", " Cost Code"}, {"188744016", "RevName"}};
  attach(w);
  // Names are looked up without regard to case, but record keys keep the spelling requested: Text1
  // twice gives one entry, Text1 and TEXT1 give two. A name that resolves to no field is dropped
  // silently. RevName fails in the first record already, so that case has no records at all.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> extra;  // the entries after "TaskWBSCode" of the first record
    int32_t error;
    size_t records;
  } cases[] = {
      {{"PM_TASKS"}, {}, 0, 4},
      {{"PM_TASKS", "Text1"}, {"Text1=blue"}, 0, 4},
      {{"PM_TASKS", "Text1", "Text1"}, {"Text1=blue"}, 0, 4},
      {{"PM_TASKS", "Text2", "text1"}, {"Text2=two", "text1=blue"}, 0, 4},
      {{"PM_TASKS", "Text1", "TEXT1"}, {"Text1=blue", "TEXT1=blue"}, 0, 4},
      {{"PM_TASKS", " Cost Code"}, {" Cost Code=0"}, 0, 4},  // looked up with its blank
      {{"PM_TASKS", "Cost Code"}, {}, 0, 4},
      {{"PM_TASKS", "NoSuchField", ""}, {}, 0, 4},
      {{"PM_TASKS", "RevName"}, {}, err::DuplicateKey, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    Rows rows = rowsOf(MSProjGetTaskRef("ROOT", c.args, VbFalse));
    EXPECT_EQ(gErrNumber, c.error);
    ASSERT_EQ(rows.size(), c.records);
    // The duplicate key case has no first record to look into.
    if (rows.empty()) continue;
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 9, rows[0].end()), c.extra);
  }
}

TEST_F(RecordsTest, ProjectRecordsFollowTheFamilyAndReadTheSummaryTask) {
  attach(planWorld());
  // Text1 is blue on task T-A but blank here, which shows that the project record does not take
  // its fields from the first ordinary task. Other gets no record.
  Rows rows = rowsOf(MSProjGetProjRef("ROOT", {"PM_PROJECT", "Text1"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{
                         "RevName=PLAN-DOC", "RevDes=", "ProjSDate=2025-01-06T08:00:00",
                         "ProjEDate=2025-01-06T17:00:00", "ProjPriority=500&", "Text1="}));
  EXPECT_EQ(rows[1][0], "RevName=SUB-DOC");
  EXPECT_EQ(gErrNumber, 0);
}

TEST_F(RecordsTest, ResourceRecordsCarryTheAddressAndResourceFields) {
  attach(planWorld());
  // The address appears twice because the fixed key EMail and the requested field title are
  // different keys. The two records are R-1 and R-2.
  Rows rows = rowsOf(MSProjGetResRef("ROOT", {"PM_RESOURCES", "Text1", "E-mail Address"}, VbFalse));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"RevName=R-1", "RevDes=Res R-1", "EMail=R-1@example.com",
                                      "Text1=", "E-mail Address=R-1@example.com"}));
}

TEST_F(RecordsTest, SelectionScopeIgnoresTheDocumentAndOwnership) {
  json w = planWorld();
  w["selection"] = json::parse(R"({"tasks": [["Other.mpp", 1], ["Plan.mpp", 1]]})");
  attach(w);
  // The records come in the order of the selection, not of the projects: Other's task is first,
  // although Other is outside the family.
  EXPECT_EQ(revNames(MSProjGetTaskRef("NOSUCHDOC", {"PM_SELECTEDTASKS"}, VbTrue)),
            (std::vector<std::string>{"T-O1", "T-A"}));
  EXPECT_EQ(gErrNumber, 0);
  // Only exactly True selects: 1 is the whole document, here one that names nothing.
  EXPECT_TRUE(revNames(MSProjGetTaskRef("NOSUCHDOC", {"PM_TASKS"}, VbBool(1))).empty());
  EXPECT_EQ(gErrNumber, err::ObjectNotSet);

  w["selection"] =
      json::parse(R"({"resources": [["Sub.mpp", 2], ["Other.mpp", 1], ["Plan.mpp", 2]]})");
  // The changed selection needs a new attach, which loads the world again and drops the connection
  // to the previous one.
  attach(w);
  EXPECT_EQ(revNames(MSProjGetResRef("NOSUCHDOC", {"PM_SELECTEDRESOURCES"}, VbTrue)),
            (std::vector<std::string>{"R-O"}));  // the cost and material resources stay out
  EXPECT_EQ(gErrNumber, 0);
}

TEST_F(RecordsTest, DocumentThatNamesNothingGivesAnEmptyResultAndError91) {
  attach(planWorld());
  // Lambdas without captures convert to plain function pointers, which gives the three routines
  // one signature despite their different arguments.
  Ref<Collection> (*const routines[])(const std::string&) = {
      [](const std::string& id) { return MSProjGetProjRef(id, {"PM_PROJECT"}); },
      [](const std::string& id) { return MSProjGetTaskRef(id, {"PM_TASKS"}, VbFalse); },
      [](const std::string& id) { return MSProjGetResRef(id, {"PM_RESOURCES"}, VbFalse); },
  };
  for (auto* run : routines) {
    // Clearing the log first leaves only this routine's two error lines to compare.
    log().clear();
    // OTHER is the revision name of a project that is open, so this also shows that the lookup
    // stays within the family of the active project.
    EXPECT_EQ(run("OTHER")->count(), 0);
    EXPECT_EQ(gErrNumber, err::ObjectNotSet);
    EXPECT_EQ(texts("WriteError"),
              (std::vector<std::string>{"ErrNo: 91",
                                        "ErrMsg: Object variable or With block variable not set"}));
  }
}

TEST_F(RecordsTest, FailureKeepsTheCompletedRecordsOnly) {
  attach(planWorld());
  // Each record here takes six GetField calls, so the second cannot be complete before the
  // twelfth. Failing that call leaves one finished record and one partly built.
  world_->failCall("Task.GetField", 12, 1004, "Simulated failure");  // in the second record
  Ref<Collection> records = MSProjGetTaskRef("ROOT", {"PM_TASKS"}, VbFalse);
  // The partly built record must not be added, and the walk does not go on to T-SUB or T-S1.
  EXPECT_EQ(revNames(records), (std::vector<std::string>{"T-A"}));
  EXPECT_EQ(gErrNumber, 1004);
}

}  // namespace
}  // namespace marlowick
