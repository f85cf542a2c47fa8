// What the synchronisation benchmark claims, checked on a small schedule of its kind: the direct
// loop a command is timed against makes the same automation calls, member by member, and leaves
// the schedule as the command does.
#include <gtest/gtest.h>

#include "support/sync_commands.hpp"
#include "sync/relation_sync.hpp"
#include "sync/sync_fixture.hpp"
#include "sync/task_sync.hpp"

namespace marlowick {
namespace {

class SyncBenchCallsTest : public testing::SyncTest {};

TEST_F(SyncBenchCallsTest, EachDirectLoopMakesTheCommandsCallsAndLeavesTheSameSchedule) {
  constexpr int kTasks = 60;
  constexpr int kResources = 7;
  const struct {
    const char* keyword;
    Variant value;
    void (*component)(const Variant&);
    void (*direct)(const Variant&);
  } cases[] = {
      {"SYNCTASK", bench::syncTaskValue(kTasks),
       [](const Variant& v) { MSProjSyncTaskList("ROOT", v); }, bench::direct::syncTask},
      {"ADDTASK", bench::addTaskValue(kTasks),
       [](const Variant& v) { MSProjAddTaskList("ROOT", v); }, bench::direct::addTask},
      {"SYNCTBOM", bench::syncTbomValue(kTasks),
       [](const Variant& v) { MSProjSyncTBOMList("ROOT", v); }, bench::direct::syncTbom},
      {"SYNCRBOM", bench::syncRbomValue(kTasks, kResources),
       [](const Variant& v) { MSProjSyncRBOMList("ROOT", v); }, bench::direct::syncRbom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    start(bench::syncSchedule(kTasks, kResources));
    world_->resetCounts();
    c.component(c.value);
    ASSERT_EQ(gErrNumber, 0) << gErrDescription;
    const auto calls = world_->callCounts();
    const auto schedule = world_->save();

    start(bench::syncSchedule(kTasks, kResources));
    world_->resetCounts();
    c.direct(c.value);
    EXPECT_EQ(world_->callCounts(), calls);
    EXPECT_EQ(world_->save(), schedule);
    EXPECT_NE(schedule, bench::syncSchedule(kTasks, kResources));
  }
}

}  // namespace
}  // namespace marlowick
