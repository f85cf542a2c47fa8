// The fault sweep: every automation call an operation makes is failed in turn, the file system
// object's calls included. The operation must return normally with a non-zero error number and
// the result its failure rules give, leave the files as they were (leaks show in the sanitizer
// build), and leave a trace that keeps the rules of msproject/trace_invariants.hpp, as the run
// without a failure does.
//
// To cover another operation, add a row to kScenarios.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "integration/integration_fixture.hpp"
#include "msproject/trace_invariants.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::json;
using testing::project;
using testing::world;

struct Scenario {
  const char* name;  // the test's name: letters, digits and underscores
  // The world, given the test's folder (for scenarios that need real files).
  std::function<json(const fs::path& dir)> world;
  const char* operation;
  std::vector<Variant> args;
  Variant success;  // the result without a failure
  Variant failure;  // the result when a call fails
  // Checks on the files after a failed run; none when unset.
  std::function<void(const fs::path& dir)> filesAfterFailure = {};
  // A member the run without a failure must call, so the sweep fails it too; none when null.
  const char* reaches = nullptr;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// Master holds B and D, B holds C.
json family(const fs::path&) {
  return world({project("Master", "/data/Master.mpp", {"/data/B.mpp", "/data/D.mpp"}),
                project(" Sub-B ", "/data/B.mpp", {"/data/C.mpp"}), project("Sub-C", "/data/C.mpp"),
                project("Sub-D", "/data/D.mpp")});
}

json planWithPermissions(const fs::path& dir, fs::perms perms) {
  const fs::path plan = dir / "plan.mpp";
  std::ofstream(plan) << "plan";
  fs::permissions(plan, perms);
  return world({project("Plan", plan.string())});
}

json planOnDisk(const fs::path& dir) {
  return planWithPermissions(dir, fs::perms::owner_read | fs::perms::owner_write);
}
json readOnlyPlanOnDisk(const fs::path& dir) {
  return planWithPermissions(dir, fs::perms::owner_read);
}

bool planWritable(const fs::path& dir) {
  return (fs::status(dir / "plan.mpp").permissions() & fs::perms::owner_write) != fs::perms::none;
}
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
  w["selection"]["resources"] =
      json::array({json::array({"Plan.mpp", 1}), json::array({"Plan.mpp", 2})});
  return w;
}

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

class FaultSweep : public testing::IntegrationTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  // A fresh application and object, with the k-th call armed to fail (none for k = 0).
  Variant run(int64_t k) {
    object_.reset();
    resetGlobalsKeepingTracers();
    sim::World& w = useWorld(GetParam().world(dir()));
    if (k > 0) w.failAnyCall(k, 1004, "Simulated failure");
    freshObject();
    return call(GetParam().operation, GetParam().args);
  }
  void resetGlobalsKeepingTracers() {
    testing::resetGlobals();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir(), ec)) fs::remove_all(entry.path(), ec);
  }
};

TEST_P(FaultSweep, EveryFailingCallIsRecordedAndTheResultIsTheFailureResult) {
  const Scenario& s = GetParam();
  ASSERT_EQ(run(0), s.success);
  ASSERT_EQ(errorNumber(), 0);
  EXPECT_EQ(testing::traceViolation(log().entries()), "");
  const int64_t calls = world_->totalCalls();
  ASSERT_GT(calls, 0) << "the scenario makes no automation call";
  if (s.reaches) {
    ASSERT_GT(world_->calls(s.reaches), 0) << s.reaches << " is never called";
  }
  for (int64_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(calls));
    Variant result = run(k);
    EXPECT_GE(world_->totalCalls(), k);  // the armed call was made
    EXPECT_NE(errorNumber(), 0);
    EXPECT_EQ(result, s.failure);
    EXPECT_EQ(testing::traceViolation(log().entries()), "");
    if (s.filesAfterFailure) s.filesAfterFailure(dir());
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
