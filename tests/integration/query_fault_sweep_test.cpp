// The fault sweep over every GetValue query (see fault_sweep.hpp). Whichever automation call
// fails, the host receives what the routine had built: the rows of the run without a failure up
// to the failure, each record and relation complete, never a half one. The outline walk goes on
// past an expansion that failed, so its rows are the full rows with some left out.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "export/export_fixture.hpp"
#include "integration/fault_sweep.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::json;
using testing::Part;
using testing::Rows;
using testing::Scenario;
using testing::task;

// Plan inserts Sub. Plan: A (linked, with R-1), B after A with a lag of 2d (linked, no link
// revision name, with R-1), summary S over X (after B by 480 minutes) and an unnamed task after
// X by 50%, then T-SUB standing for Sub. Resources R-1, an unnamed one and a material one.
// Sub: S1 over S2 (linked, with R-2). Each project names its host document.
json queryWorld() {
  json plan = testing::project("PLAN-DOC", "/data/Plan.mpp");
  json a = task("T-A", 1);
  a["fields"]["Text29"] = "F-A";
  a["hyperlink"] = "Datasheet";
  a["hyperlinkAddress"] = "/docs/a.pdf";
  a["assignments"] = {{{"resource", 1}, {"work", 480}, {"delay", "1d"}}};
  json b = task("T-B", 2);
  b["hyperlink"] = "Drawing";
  b["hyperlinkAddress"] = "/docs/b.pdf";
  b["fields"]["Text1"] = "b-one";
  b["predecessors"] = {{{"uid", 1}, {"lag", "2d"}}};
  b["assignments"] = {{{"resource", 1}, {"work", "3d"}, {"delay", 0}}};
  json x = task("T-X", 4, 2);
  x["predecessors"] = {{{"uid", 2}, {"lag", 480}}};
  json unnamed = {{"uid", 5}, {"name", "Unnamed"}, {"outlineLevel", 2}};
  unnamed["predecessors"] = {{{"uid", 4}, {"lag", "50%"}}};
  json sub = task("T-SUB", 6);
  sub["subproject"] = "/data/Sub.mpp";
  plan["tasks"] = {a, b, task("T-S", 3), x, unnamed, sub};
  plan["resources"] = {testing::resource("R-1", 1),
                       {{"uid", 2}, {"name", "Nobody"}},
                       testing::resource("R-M", 3, 1)};
  plan["properties"] = {{{"name", "DocName"}, {"value", "D-1"}}};
  json subProject = testing::project("SUB-DOC", "/data/Sub.mpp");
  json s2 = task("T-S2", 2, 2);
  s2["hyperlink"] = "Piles";
  s2["hyperlinkAddress"] = "/docs/s2.pdf";
  s2["assignments"] = {{{"resource", 1}, {"work", "2h"}, {"delay", "30m"}}};
  subProject["tasks"] = {task("T-S1", 1), s2};
  subProject["resources"] = json::array({testing::resource("R-2", 1)});
  subProject["properties"] = {{{"name", "docname"}, {"value", "D-2"}}};
  return testing::world({plan, subProject});
}

// A, the unnamed task and S2 selected.
json tasksSelected(const fs::path&) {
  json w = queryWorld();
  w["selection"] = json::parse(R"({"tasks": [["Plan.mpp", 1], ["Plan.mpp", 5], ["Sub.mpp", 2]]})");
  return w;
}

// The unnamed resource and R-2 selected.
json resourcesSelected(const fs::path&) {
  json w = queryWorld();
  w["selection"] = json::parse(R"({"resources": [["Plan.mpp", 2], ["Sub.mpp", 1]]})");
  return w;
}

// A result's items, each as a row: a relation's elements, a record's "key=value" entries, or a
// plain value (the revision-name lists, the document paths) alone.
Rows rowsOfResult(const Variant& result) {
  Rows out;
  for (const Variant& item : *result.as<Collection>()) {
    if (!item.isObject()) {
      out.push_back({testing::typed(item)});
    } else if (item.as<Object>()->typeName() == "Collection") {
      out.push_back(testing::elements(item));
    } else {
      std::vector<std::string> entries;
      for (const auto& [key, value] : *item.as<Dictionary>())
        entries.push_back(key + "=" + testing::typed(value));
      out.push_back(entries);
    }
  }
  return out;
}

// The rows without the entries of a requested field: what a record query gives when the lookup
// of that field's name failed.
Rows withoutField(Rows rows, const std::string& field) {
  for (auto& row : rows) {
    std::erase_if(row, [&](const std::string& e) { return e.starts_with(field + "="); });
  }
  return rows;
}

// The result is a collection: the full rows without a failure; after one, a part of them (or,
// when the failure was passed over, the rows without the requested field Text1).
std::function<void(const Variant&, bool)> gives(Rows full, Part how = Part::Prefix) {
  return [full = std::move(full), how](const Variant& result, bool failed) {
    ASSERT_TRUE(result.isObject());
    ASSERT_FALSE(result.isNothing());
    const Rows got = rowsOfResult(result);
    if (!failed) {
      EXPECT_EQ(got, full);
    } else if (gErrNumber == 0) {
      EXPECT_EQ(got, withoutField(full, "Text1"));
    } else {
      EXPECT_TRUE(isPart(got, full, how)) << ::testing::PrintToString(got);
    }
  };
}

// Fixed record entries the generated world gives every task and project alike.
std::vector<std::string> taskRecord(const std::string& rev, const std::string& name,
                                    const std::string& text1 = "") {
  return {"RevName=" + rev,
          "RevDes=" + name,
          "TaskSDate=2025-01-06T08:00:00",
          "TaskEDate=2025-01-06T17:00:00",
          "TaskPriority=500&",
          "TaskType=Fixed Units",
          "TaskStatus=Future Task",
          "TaskPntCpt=0%",
          "TaskWBSCode=",
          "Text1=" + text1};
}
std::vector<std::string> projectRecord(const std::string& id) {
  return {"RevName=" + id,
          "RevDes=",
          "ProjSDate=2025-01-06T08:00:00",
          "ProjEDate=2025-01-06T17:00:00",
          "ProjPriority=500&",
          "Text1="};
}
std::vector<std::string> resourceRecord(const std::string& rev, const std::string& name,
                                        const std::string& email) {
  return {"RevName=" + rev, "RevDes=" + name, "EMail=" + email, "Text1="};
}

const char* const kLookup = "Application.FieldNameToFieldConstant";

const std::vector<std::string> kLinkAB = {"T-A", "T-B", "1&", "2&", "2%"};
const std::vector<std::string> kLinkXUnnamed = {"T-X", "", "1&", "50&"};  // 50%: no unit
const std::vector<std::string> kWorkA = {"T-A", "R-1", "8#", "1%", "1#", "2%"};
const std::vector<std::string> kWorkS2 = {"T-S2", "R-2", "2#", "1%", "30#", "0%"};
const std::vector<std::string> kTaskLinkA = {"T-A", "F-A", "/docs/a.pdf"};
const std::vector<std::string> kTaskLinkS2 = {"T-S2", "", "/docs/s2.pdf"};

Scenario query(const char* name, decltype(Scenario::world) world, const char* keyword,
               std::function<void(const Variant&, bool)> check, const char* absorbed = nullptr) {
  Scenario s{name, std::move(world), "GetValue", {"ROOT", keyword}, Variant(), Variant()};
  s.checkResult = std::move(check);
  s.absorbed = absorbed;
  return s;
}

// One row per keyword of the value query, in the order of its table.
const Scenario kQueries[] = {
    {"COMPONENTNAME",
     tasksSelected,
     "GetValue",
     {"ROOT", "COMPONENTNAME"},
     Variant("Plan.mpp"),
     Variant("")},
    query("PM_PROJECT", tasksSelected, "PM_PROJECT,Text1",
          gives({projectRecord("PLAN-DOC"), projectRecord("SUB-DOC")}), kLookup),
    query("PM_TASKS", tasksSelected, "PM_TASKS,Text1",
          gives({taskRecord("T-A", "Task T-A"), taskRecord("T-B", "Task T-B", "b-one"),
                 taskRecord("T-S", "Task T-S"), taskRecord("T-X", "Task T-X"),
                 taskRecord("", "Unnamed"), taskRecord("T-SUB", "Task T-SUB"),
                 taskRecord("T-S1", "Task T-S1"), taskRecord("T-S2", "Task T-S2")}),
          kLookup),
    query("PM_RESOURCES", tasksSelected, "PM_RESOURCES,Text1",
          gives({resourceRecord("R-1", "Res R-1", "R-1@example.com"),
                 resourceRecord("", "Nobody", ""),
                 resourceRecord("R-2", "Res R-2", "R-2@example.com")}),
          kLookup),
    query("PM_SELECTEDTASKS", tasksSelected, "PM_SELECTEDTASKS,Text1",
          gives({taskRecord("T-A", "Task T-A"), taskRecord("", "Unnamed"),
                 taskRecord("T-S2", "Task T-S2")}),
          kLookup),
    query("PM_SELECTEDRESOURCES", resourcesSelected, "PM_SELECTEDRESOURCES,Text1",
          gives({resourceRecord("", "Nobody", ""),
                 resourceRecord("R-2", "Res R-2", "R-2@example.com")}),
          kLookup),
    query("EMPTYREVTASKNAMES", tasksSelected, "EMPTYREVTASKNAMES", gives({{"Unnamed"}})),
    query("SELECTEDEMPTYREVTASKNAMES", tasksSelected, "SELECTEDEMPTYREVTASKNAMES",
          gives({{"Unnamed"}})),
    query("EMPTYREVRESNAMES", tasksSelected, "EMPTYREVRESNAMES", gives({{"Nobody"}})),
    query("SELECTEDEMPTYREVRESNAMES", resourcesSelected, "SELECTEDEMPTYREVRESNAMES",
          gives({{"Nobody"}})),
    query("EMPTYREVEXTFILENAMES", tasksSelected, "EMPTYREVEXTFILENAMES",
          gives({{"Task T-B"}, {"Task T-S2"}})),
    query("SELECTEDEMPTYREVEXTFILENAMES", tasksSelected, "SELECTEDEMPTYREVEXTFILENAMES",
          gives({{"Task T-S2"}})),
    query("RELPROJ2TASK", tasksSelected, "RELPROJ2TASK",
          gives({{"PLAN-DOC", "T-A", "0%"},
                 {"PLAN-DOC", "T-S", "0%"},
                 {"PLAN-DOC", "T-SUB", "0%"},
                 {"T-SUB", "SUB-DOC", "1%"},
                 {"SUB-DOC", "T-S1", "0%"}})),
    query("RELTASK2TASK", tasksSelected, "RELTASK2TASK",
          gives({kLinkAB, {"T-B", "T-X", "1&", "8#", "1%"}, kLinkXUnnamed})),
    query("RELSELECTEDTASK2TASK", tasksSelected, "RELSELECTEDTASK2TASK",
          gives({kLinkAB, kLinkXUnnamed})),
    query("RELWBSPROJ2TASK", tasksSelected, "RELWBSPROJ2TASK",
          gives({{"PLAN-DOC", "T-A", "0%"},
                 {"PLAN-DOC", "T-B", "0%"},
                 {"PLAN-DOC", "T-S", "0%"},
                 {"PLAN-DOC", "T-SUB", "0%"},
                 {"T-SUB", "SUB-DOC", "1%"},
                 {"SUB-DOC", "T-S1", "0%"}})),
    query("RELWBSTASK2TASK", tasksSelected, "RELWBSTASK2TASK",
          gives({{"T-S", "T-X"}, {"T-S", ""}, {"T-S1", "T-S2"}}, Part::Subsequence)),
    query("RELTASK2RES", tasksSelected, "RELTASK2RES",
          gives({kWorkA, {"T-B", "R-1", "3#", "2%", "0#", "1%"}, kWorkS2})),
    query("RELSELECTEDTASK2RES", tasksSelected, "RELSELECTEDTASK2RES", gives({kWorkA, kWorkS2})),
    query("EXTERNALDOCS", tasksSelected, "EXTERNALDOCS",
          gives({{"/docs/a.pdf"}, {"/docs/b.pdf"}, {"/docs/s2.pdf"}})),
    query("LINKPROJ2DOC", tasksSelected, "LINKPROJ2DOC",
          gives({{"PLAN-DOC", "D-1"}, {"SUB-DOC", "D-2"}})),
    query("LINKTASK2DOC", tasksSelected, "LINKTASK2DOC",
          gives({kTaskLinkA, {"T-B", "", "/docs/b.pdf"}, kTaskLinkS2})),
    query("LINKSELECTEDTASK2DOC", tasksSelected, "LINKSELECTEDTASK2DOC",
          gives({kTaskLinkA, kTaskLinkS2})),
};

class QueryFaultSweep : public testing::FaultSweepTest,
                        public ::testing::WithParamInterface<Scenario> {};

TEST_P(QueryFaultSweep, EveryFailingCallLeavesTheRowsBuiltBeforeIt) { sweep(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Keywords, QueryFaultSweep, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

// The same queries with a blank row before every row and after the last: the same rows, and not
// one automation call more, since a blank row has nothing to read.
class QueryAmongBlankRows : public QueryFaultSweep {};

TEST_P(QueryAmongBlankRows, BlankRowsChangeNeitherTheRowsNorTheCalls) {
  const int64_t plainCalls = cleanCalls(GetParam());
  const Scenario s = testing::amongBlankRows(GetParam());
  EXPECT_EQ(cleanCalls(s), plainCalls);
  sweep(s);
}

INSTANTIATE_TEST_SUITE_P(Keywords, QueryAmongBlankRows, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
