// The fault sweep over the file, attribute and revision-name operations (see fault_sweep.hpp).
// To cover another operation, add a row to kScenarios.
#include <filesystem>
#include <fstream>

#include "integration/fault_sweep.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::json;
using testing::project;
using testing::Scenario;
using testing::world;

// Master holds B and D, B holds C.
json family(const fs::path&) {
  // B's branch comes before D and C sits one level deeper, so the GetFileName rows make the lookup
  // go down a level for " sub-c" and on past that branch for "SUB-D". Those ids also differ from
  // the project names in case or blanks, and still have to match.
  return world({project("Master", "/data/Master.mpp", {"/data/B.mpp", "/data/D.mpp"}),
                project(" Sub-B ", "/data/B.mpp", {"/data/C.mpp"}), project("Sub-C", "/data/C.mpp"),
                project("Sub-D", "/data/D.mpp")});
}

// FaultSweepTest::run empties the folder and then builds the world again, so each run starts from
// a new file with these permissions, whatever the run before did to it.
json planWithPermissions(const fs::path& dir, fs::perms perms) {
  const fs::path plan = dir / "plan.mpp";
  // The temporary stream closes at the end of this statement. Writing has to come before the
  // permissions, since a file already read-only might refuse to open for output.
  std::ofstream(plan) << "plan";
  fs::permissions(plan, perms);
  return world({project("Plan", plan.string())});
}

json planOnDisk(const fs::path& dir) {
  return planWithPermissions(dir, fs::perms::owner_read | fs::perms::owner_write);
}
// Starts without the write bit, so that SetReadOnly with false has something to change and a
// failed run can be told from a successful one.
json readOnlyPlanOnDisk(const fs::path& dir) {
  return planWithPermissions(dir, fs::perms::owner_read);
}

bool planWritable(const fs::path& dir) {
  return (fs::status(dir / "plan.mpp").permissions() & fs::perms::owner_write) != fs::perms::none;
}
// Runs after each failed run, whichever call failed. A SetReadOnly that made another failing call
// after changing the attributes, without undoing the change, would break this check.
void planStillWritable(const fs::path& dir) { EXPECT_TRUE(planWritable(dir)); }
void planStillReadOnly(const fs::path& dir) { EXPECT_FALSE(planWritable(dir)); }

// Names for the rows still unnamed, from index 1.
Variant names(std::vector<Variant> items) { return Variant(Array{1, std::move(items)}); }

// Two unnamed resources, both selected, and two linked tasks without a file name.
json namesToFill(const fs::path&) {
  json plan = project("Plan", "/data/Plan.mpp");
  plan["resources"] = {{{"uid", 1}, {"name", "Anna"}}, {{"uid", 2}, {"name", "Ben"}}};
  for (const char* task : {"Drawing", "Model"}) {
    plan["tasks"].push_back({{"name", task}, {"hyperlink", "link"}, {"hyperlinkAddress", "/d"}});
  }
  json w = world({plan});
  // Each entry pairs the project's file name with a number; here 1 and 2 match the uids of Anna
  // and Ben.
  w["selection"]["resources"] =
      json::array({json::array({"Plan.mpp", 1}), json::array({"Plan.mpp", 2})});
  return w;
}

// The same with both tasks selected in place of the resources.
json tasksToFill(const fs::path& dir) {
  json w = namesToFill(dir);
  // Assigns the whole selection object, so the resources selected by namesToFill are dropped
  // instead of staying beside the tasks.
  w["selection"] = {
      {"tasks", json::array({json::array({"Plan.mpp", 1}), json::array({"Plan.mpp", 2})})}};
  return w;
}

// Fields are given by position, in the order of Scenario. The SetValue rows have an empty result
// for both success and failure, so only the error number and the trace show that a failing call
// was noticed.
const Scenario kScenarios[] = {
    {"GetFileName_root", family, "GetFileName", {"ROOT"}, Variant("/data/Master.mpp"), Variant("")},
    {"GetFileName_deep_subproject",
     family,
     "GetFileName",
     {" sub-c"},
     Variant("/data/C.mpp"),
     Variant("")},
    {"GetFileName_last_subproject",
     family,
     "GetFileName",
     {"SUB-D"},
     Variant("/data/D.mpp"),
     Variant("")},
    {"SetReadOnly_root",
     planOnDisk,
     "SetReadOnly",
     {"ROOT", true},
     Variant(),
     Variant(),
     planStillWritable,
     "FileSystemObject.SetAttributes"},
    {"SetReadOnly_clear",
     readOnlyPlanOnDisk,
     "SetReadOnly",
     {"ROOT", false},
     Variant(),
     Variant(),
     planStillReadOnly,
     "FileSystemObject.SetAttributes"},
    {"SetValue_fill_tasks_of_the_family",
     family,
     "SetValue",
     {"ROOT", "FILLEMPTYREVTASK", names({"N1", "N2", "N3"})},
     Variant(),
     Variant()},
    {"SetValue_fill_selected_resources",
     namesToFill,
     "SetValue",
     {"ROOT", "FILLSELECTEDEMPTYREVRES", names({"R1", "R2"})},
     Variant(),
     Variant()},
    {"SetValue_fill_selected_tasks",
     tasksToFill,
     "SetValue",
     {"ROOT", "FILLSELECTEDEMPTYREVTASK", names({"N1", "N2"})},
     Variant(),
     Variant()},
    {"SetValue_fill_resources",
     namesToFill,
     "SetValue",
     {"ROOT", "FILLEMPTYREVRES", names({"R1", "R2"})},
     Variant(),
     Variant()},
    {"SetValue_fill_selected_external_files",
     tasksToFill,
     "SetValue",
     {"ROOT", "FILLSELECTEDEMPTYREVEXTFILE", names({"F1", "F2"})},
     Variant(),
     Variant()},
    {"SetValue_fill_external_files",
     namesToFill,
     "SetValue",
     {"ROOT", "FILLEMPTYREVEXTFILE", names({"F1", "F2"})},
     Variant(),
     Variant()},
    {"SetValue_clean_the_family",
     family,
     "SetValue",
     {"ROOT", "CLEANREVNAMES", Variant(int32_t{1})},
     Variant(),
     Variant()},
};

class FaultSweep : public testing::FaultSweepTest,
                   public ::testing::WithParamInterface<Scenario> {};

// A row whose clean run makes n automation calls is run n + 1 times, so a larger world lengthens
// the test quickly.
TEST_P(FaultSweep, EveryFailingCallIsRecordedAndTheResultIsTheFailureResult) { sweep(GetParam()); }

// The row's name becomes part of the test's name, so it must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
