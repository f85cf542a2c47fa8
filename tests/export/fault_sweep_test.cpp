// The export routines under failing automation calls: every call a routine makes is failed in
// turn, member by member. The routine must return what it had built before the failure (a
// prefix of the full result; the outline walk, which goes on past a failed expansion, a part of
// it), record the failure, and leave the trace balanced. The field-name lookup is the one call
// whose failure is no error: the name is dropped like a name that is no field.
#include <gtest/gtest.h>

#include <functional>

#include "export/assignment_relations.hpp"
#include "export/export_fixture.hpp"
#include "export/records.hpp"
#include "export/task_relations.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::Rows;
using testing::rowsOf;
using testing::task;

// Plan: A (T-A, with R-1), B after A with a lag, summary S over X, T-SUB standing for Sub;
// Sub: S1 over S2, with R-2 on S2. A and S2 are selected.
json sweepWorld() {
  json plan = testing::project("PLAN-DOC", "/data/Plan.mpp");
  json a = task("T-A", 1);
  a["assignments"] = {{{"resource", 1}, {"work", 480}, {"delay", "1d"}}};
  json b = task("T-B", 2);
  b["predecessors"] = {{{"uid", 1}, {"lag", "2d"}}};
  json sub = task("T-SUB", 5);
  sub["subproject"] = "/data/Sub.mpp";
  plan["tasks"] = {a, b, task("T-S", 3), task("T-X", 4, 2), sub};
  plan["resources"] = json::array({testing::resource("R-1", 1)});
  json subProject = testing::project("SUB-DOC", "/data/Sub.mpp");
  json s2 = task("T-S2", 2, 2);
  s2["assignments"] = {{{"resource", 1}, {"work", "3d"}, {"delay", 0}}};
  subProject["tasks"] = {task("T-S1", 1), s2};
  subProject["resources"] = json::array({testing::resource("R-2", 1)});
  json w = testing::world({plan, subProject});
  w["selection"] = json::parse(R"({"tasks": [["Plan.mpp", 1], ["Sub.mpp", 2]]})");
  return w;
}

struct Sweep {
  const char* name;
  std::function<Ref<Collection>()> run;
  bool prefix = true;  // the result on failure is a prefix of the full one
};

const std::vector<std::string> kTaskArgs = {"PM_TASKS", "Text1"};

const Sweep kSweeps[] = {
    {"ProjRef", [] { return MSProjGetProjRef("ROOT", {"PM_PROJECT", "Text1"}); }},
    {"TaskRef", [] { return MSProjGetTaskRef("ROOT", kTaskArgs, VbFalse); }},
    {"SelectedTaskRef", [] { return MSProjGetTaskRef("ROOT", kTaskArgs, VbTrue); }},
    {"ResRef", [] { return MSProjGetResRef("ROOT", {"PM_RESOURCES", "Text1"}, VbFalse); }},
    {"ProjToTaskRel", [] { return MSProjGetProjToTaskRel("ROOT"); }},
    {"WBSProjToTaskRel", [] { return MSProjGetWBSProjToTaskRel("ROOT"); }},
    {"TaskToTaskRel", [] { return MSProjGetTaskToTaskRel("ROOT", VbFalse); }},
    {"SelectedTaskToTaskRel", [] { return MSProjGetTaskToTaskRel("ROOT", VbTrue); }},
    {"WBSTaskToTaskRel", [] { return MSProjGetWBSTaskToTaskRel("ROOT"); }, false},
    {"TaskToResRel", [] { return MSProjGetTaskToResRel("ROOT", VbFalse); }},
    {"SelectedTaskToResRel", [] { return MSProjGetTaskToResRel("ROOT", VbTrue); }},
};

void PrintTo(const Sweep& s, std::ostream* os) { *os << s.name; }

// Every entry line is closed by its exit line, innermost first.
bool balanced(const std::vector<std::string>& lines) {
  std::vector<std::string> open;
  for (const std::string& line : lines) {
    if (line.rfind("WriteIn\t", 0) == 0) open.push_back(line.substr(8));
    if (line.rfind("WriteOut\t", 0) != 0) continue;
    if (open.empty() || open.back() != line.substr(9)) return false;
    open.pop_back();
  }
  return open.empty();
}

class ExportFaultSweep : public testing::ExportTest, public ::testing::WithParamInterface<Sweep> {};

TEST_P(ExportFaultSweep, EveryFailingCallEndsTheRoutineWithWhatItHadBuilt) {
  sim::World& w = attach(sweepWorld());
  const Rows full = rowsOf(GetParam().run());
  ASSERT_EQ(gErrNumber, 0);
  ASSERT_FALSE(full.empty());
  const std::map<std::string, int64_t> counts = w.callCounts();
  for (const auto& [member, count] : counts) {
    for (int64_t n = 1; n <= count; ++n) {
      SCOPED_TRACE(member + " call " + std::to_string(n));
      attach(sweepWorld()).failCall(member, n, 1004, "Simulated failure");
      const Rows got = rowsOf(GetParam().run());
      EXPECT_TRUE(balanced(lines()));
      if (member == "Application.FieldNameToFieldConstant") {
        EXPECT_EQ(gErrNumber, 0);
        EXPECT_EQ(got.size(), full.size());
        continue;
      }
      // A failed lookup of the active project ends the document lookup with 91.
      EXPECT_NE(gErrNumber, 0);
      EXPECT_TRUE(testing::isPart(
          got, full, GetParam().prefix ? testing::Part::Prefix : testing::Part::Subsequence));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routines, ExportFaultSweep, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
