// Rows and relations removed: "REMOVETASK", "REMOVERES", "REMOVETBOM", "REMOVERBOM".
#include "sync/removal.hpp"

#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::array;
using testing::json;
using testing::Names;
using testing::plan;
using testing::row;
using testing::world;

class RemovalTest : public testing::SyncTest {
 protected:
  // A -> B, A -> C, B -> C; A has Anna R1 and Ben R2; D unnamed... X and Y carry names.
  void startPlan() {
    json b = row("B", "TB", {{"predecessors", {{{"uid", 1}}}}});
    json c = row("C", "TC", {{"predecessors", {{{"uid", 1}}, {{"uid", 2}}}}});
    json a = row("A", "TA", {{"assignments", {{{"resource", 1}}, {{"resource", 2}}}}});
    start(world({plan("Plan", "/data/Plan.mpp", {a, b, c, row("X", "TX"), row("Y", "TY")}, {},
                      {row("Anna", "R1"), row("Ben", "R2"), row("Cleo", "R3")})}));
  }
  Names names(const char* rows) {
    Names out;
    const json saved = world_->save().at("projects").at(0).at(rows);
    for (const json& r : saved) out.push_back(r.at("name"));
    return out;
  }
  size_t links(size_t t) {
    json task = savedRow(0, "tasks", t);
    return task.contains("predecessors") ? task["predecessors"].size() : 0;
  }
  size_t assigned(size_t t) {
    json task = savedRow(0, "tasks", t);
    return task.contains("assignments") ? task["assignments"].size() : 0;
  }
};

TEST_F(RemovalTest, RowsNamedFromIndexOneAreDeletedAndIdsRenumbered) {
  startPlan();
  send("REMOVETASK", array({"TA", "TX", "NOSUCHTASK", "TB"}));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(names("tasks"), (Names{"A", "C", "Y"}));
  EXPECT_EQ(savedRow(0, "tasks", 1).at("uid"), 3);  // unique IDs stay
  send("REMOVERES", array({"R3", "R1"}));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(names("resources"), (Names{"Ben", "Cleo"}));
  EXPECT_TRUE(MSProjRemoveTaskList("ROOT", array({"", "TY"})));
  EXPECT_FALSE(MSProjRemoveTaskList("ROOT", array({"TC"})));
  EXPECT_EQ(names("tasks"), (Names{"A", "C"}));
}

TEST_F(RemovalTest, ADependencyKeyDeletesOnlyThatDependency) {
  startPlan();
  send("REMOVETBOM", array({"", "TA^$&&$^ TC ", "TX^$&&$^TA", "NOSUCH^$&&$^TB"}));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(links(1), 1u);  // A -> B stays
  EXPECT_EQ(links(2), 1u);  // B -> C stays
}

TEST_F(RemovalTest, AnAssignmentKeyDeletesThatResourcesAssignmentOnly) {
  startPlan();
  send("REMOVERBOM", array({"", "TA^$&&$^R2", "NOSUCH^$&&$^R9"}));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(assigned(0), 1u);
  EXPECT_EQ(savedRow(0, "tasks", 0).at("assignments").at(0).at("resource"), 1);
}

// A failure ends the list where it happens; what was removed before stays removed.
TEST_F(RemovalTest, AFailureEndsTheListAndKeepsWhatWasRemoved) {
  const struct {
    const char* keyword;
    Variant value;
    int32_t number;
  } cases[] = {
      {"REMOVERBOM", array({"", "TA^$&&$^R1", "TA^$&&$^R9", "TA^$&&$^R2"}), err::ObjectNotSet},
      {"REMOVETBOM", array({"", "TB^$&&$^TC", "TA", "TA^$&&$^TB"}), err::SubscriptOutOfRange},
      {"REMOVETASK", Variant("TA"), err::TypeMismatch},
      {"REMOVERES", Variant(Array{0, std::vector<Variant>(32768, Variant("R1"))}), err::Overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    startPlan();
    send(c.keyword, c.value);
    EXPECT_EQ(errorNumber(), c.number);
    EXPECT_EQ(errorLines().size(), 2u);
  }
  // The first removal of each list was made, the ones after the failure not.
  startPlan();
  send("REMOVERBOM", array({"", "TA^$&&$^R1", "TA^$&&$^R9", "TA^$&&$^R2"}));
  EXPECT_EQ(assigned(0), 1u);
  send("REMOVETBOM", array({"", "TB^$&&$^TC", "TA", "TA^$&&$^TB"}));
  EXPECT_EQ(links(2), 1u);
  EXPECT_EQ(links(1), 1u);
  // 32767 elements are the most a list holds.
  std::vector<Variant> most(32767, Variant("NOSUCH"));
  most[32766] = Variant("R1");
  send("REMOVERES", Variant(Array{0, std::move(most)}));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(names("resources"), (Names{"Ben", "Cleo"}));
}

}  // namespace
}  // namespace marlowick
