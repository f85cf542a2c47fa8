// SetValue's synchronisation, addition and removal keywords: each reaches its routine with the
// value, in any letter case and nothing around it.
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::array;
using testing::dictionary;
using testing::plan;
using testing::row;
using testing::world;

class CommandsTest : public testing::SyncTest {
 protected:
  void startPlan() {
    start(world({plan("Plan", "/data/Plan.mpp", {row("Design", "T1")}, {}, {row("Anna", "R1")})}));
  }
  // The routine the command ran first, after the attachment; "" for none.
  std::string firstRoutine() {
    const auto names = entered();
    return names.size() > 2 ? names[2] : "";
  }
};

TEST_F(CommandsTest, EachKeywordRunsItsRoutine) {
  const Variant records(dictionary({}));
  const Variant names = array({});
  const struct {
    const char* keyword;
    const Variant& value;
    const char* routine;
  } cases[] = {
      {"SYNCPROJ", records, "MSProjSyncProjList"},
      {"SYNCTASK", records, "MSProjSyncTaskList"},
      {"SYNCRES", records, "MSProjSyncResList"},
      {"SYNCTBOM", records, "MSProjSyncTBOMList"},
      {"SYNCRBOM", records, "MSProjSyncRBOMList"},
      {"ADDTASK", records, "MSProjAddTaskList"},
      {"ADDRES", records, "MSProjAddResList"},
      {"REMOVETASK", names, "MSProjRemoveTaskList"},
      {"REMOVERES", names, "MSProjRemoveResList"},
      {"REMOVETBOM", names, "MSProjRemoveDepList"},
      {"REMOVERBOM", names, "MSProjRemoveAssoList"},
      {"syncRes", records, "MSProjSyncResList"},
      {" SYNCTASK", records, ""},
      {"SYNCTASK,x", records, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    startPlan();
    call("SetValue", {"ROOT", c.keyword, c.value});
    EXPECT_EQ(firstRoutine(), c.routine);
    EXPECT_EQ(errorNumber(), 0);
  }
}

// The routine logs its failure; the operation does not log it again.
TEST_F(CommandsTest, AFailingCommandIsLoggedOnceByItsRoutine) {
  for (const char* keyword : {"SYNCPROJ", "SYNCTASK", "SYNCRES", "SYNCTBOM", "SYNCRBOM", "ADDTASK",
                              "ADDRES", "REMOVETASK", "REMOVERES", "REMOVETBOM", "REMOVERBOM"}) {
    SCOPED_TRACE(keyword);
    startPlan();
    call("SetValue", {"ROOT", keyword, Variant("neither dictionary nor array")});
    EXPECT_EQ(errorNumber(), err::TypeMismatch);
    EXPECT_EQ(errorLines().size(), 2u);
  }
}

}  // namespace
}  // namespace marlowick
