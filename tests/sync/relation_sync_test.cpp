// Dependencies and assignments written back: "SYNCTBOM" and "SYNCRBOM" through SetValue.
#include "sync/relation_sync.hpp"

#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::array;
using testing::dictionary;
using testing::json;
using testing::plan;
using testing::row;
using testing::world;

Variant i16(int16_t v) { return Variant::integer(v); }

class RelationSyncTest : public testing::SyncTest {
 protected:
  // A -> B (FF, no lag); C unlinked; Anna R1 assigned to A, Ben " R2 " to nobody.
  void startPlan() {
    json b = row("B", "TB", {{"predecessors", {{{"uid", 1}, {"type", 0}}}}});
    json a = row("A", "TA", {{"assignments", {{{"resource", 1}, {"work", 60}}}}});
    start(world({plan("Plan", "/data/Plan.mpp", {a, b, row("C", " TC ")}, {},
                      {row("Anna", "R1"), row("Ben", " R2 ")})}));
  }
  json predecessors(size_t t) {
    json task = savedRow(0, "tasks", t);
    return task.contains("predecessors") ? task["predecessors"] : json::array();
  }
  json assignments(size_t t) {
    json task = savedRow(0, "tasks", t);
    return task.contains("assignments") ? task["assignments"] : json::array();
  }
  void tbom(const std::string& key, const Variant& relation) {
    send("SYNCTBOM", Variant(dictionary({{key, relation}})));
  }
  void rbom(const std::string& key, const Variant& relation) {
    send("SYNCRBOM", Variant(dictionary({{key, relation}})));
  }
};

TEST_F(RelationSyncTest, AnExistingDependencyIsUpdated) {
  startPlan();
  tbom("TA^$&&$^ignored", array({"TA", " TB ", i16(1), " 3 ", i16(2)}));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(predecessors(1), json::parse(R"([{"uid": 1, "lag": 1440}])"));
  EXPECT_EQ(world_->calls("TaskDependencies.Add"), 0);
}

TEST_F(RelationSyncTest, AMissingDependencyIsAddedToTheSuccessorThenUpdated) {
  startPlan();
  tbom("TA^$&&$^TC", array({"TA", "TC", i16(3), "2", i16(3)}));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(predecessors(2), json::parse(R"([{"uid": 1, "type": 3, "lag": 4800}])"));
  EXPECT_EQ(predecessors(1), json::parse(R"([{"uid": 1, "type": 0}])"));
}

// The lag letters: the four unit codes, -1 as days, any other code no letter (minutes).
TEST_F(RelationSyncTest, EachLagUnitCodeWritesItsLetter) {
  const struct {
    int16_t code;
    int32_t minutes;
  } cases[] = {{0, 3}, {1, 180}, {2, 1440}, {-1, 1440}, {3, 7200}, {7, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    startPlan();
    tbom("TA", array({"", "TB", i16(1), "3", i16(c.code)}));
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    EXPECT_EQ(predecessors(1).at(0).at("lag"), c.minutes);
  }
}

TEST_F(RelationSyncTest, ADependencyArrayOfAnotherLengthChangesNothing) {
  for (int extra : {-1, 1}) {
    SCOPED_TRACE(extra);
    startPlan();
    std::vector<Variant> items{"TA", "TC", i16(1), "3", i16(2)};
    if (extra < 0) items.pop_back();
    if (extra > 0) items.emplace_back("x");
    tbom("TA", array(items));
    EXPECT_EQ(errorNumber(), 0);
    EXPECT_TRUE(predecessors(2).empty());
  }
}

// A successor name with blanks finds an existing dependency, but no successor to create one.
TEST_F(RelationSyncTest, ASuccessorNameWithBlanksCannotCreate) {
  startPlan();
  tbom("TA", array({"TA", " TC ", i16(1), "1", i16(2)}));
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  EXPECT_TRUE(predecessors(2).empty());
  tbom("TA", array({"TA", "TC", i16(1), "1", i16(2)}));
  EXPECT_EQ(errorNumber(), 0);
  tbom("TA", array({"TA", " TC ", i16(1), "2", i16(2)}));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(predecessors(2), json::parse(R"([{"uid": 1, "lag": 960}])"));
}

// The application refuses a circle and a link to the task itself with its own error; the list
// goes on and reports the first failure when it ends.
TEST_F(RelationSyncTest, RefusedLinksAreReportedAndTheListGoesOn) {
  startPlan();
  send("SYNCTBOM", Variant(dictionary({{"TB^$&&$^TA", array({"TB", "TA", i16(1), "0", i16(2)})},
                                       {"TA^$&&$^TA", array({"TA", "TA", i16(1), "0", i16(2)})},
                                       {"TB^$&&$^TC", array({"TB", " TC ", i16(7), "0", i16(2)})},
                                       {"TC^$&&$^TB", array({"", "TB", i16(1), "0", i16(2)})}})));
  EXPECT_EQ(errorNumber(), 1101);
  EXPECT_EQ(errorLines().size(), 8u);  // three refusals, then the first again
  EXPECT_EQ(predecessors(0).size(), 0u);
  EXPECT_TRUE(predecessors(2).empty());  // type 7 refused
  EXPECT_EQ(predecessors(1).size(), 2u);
}

// Types and unit codes are 16-bit integers: a value outside that range fails its relation with
// 6, a text that is no number with 13; an assignment array of another length changes nothing.
TEST_F(RelationSyncTest, CodesOutsideSixteenBitsFailTheirRelation) {
  const struct {
    const char* keyword;
    Variant relation;
    int32_t number;
    const char* linksToB;  // the type is written before the lag
  } cases[] = {
      {"SYNCTBOM", array({"", "TC", Variant(int32_t{40000}), "1", i16(2)}), err::Overflow,
       R"([{"uid": 1, "type": 0}])"},
      {"SYNCTBOM", array({"", "TB", i16(1), "1", Variant(int32_t{-40000})}), err::Overflow,
       R"([{"uid": 1}])"},
      {"SYNCTBOM", array({"", "TB", "FS", "1", i16(2)}), err::TypeMismatch,
       R"([{"uid": 1, "type": 0}])"},
      {"SYNCRBOM", array({"", "R1", "8", Variant(int32_t{70000}), "0", i16(1)}), err::Overflow,
       R"([{"uid": 1, "type": 0}])"},
      {"SYNCRBOM", array({"", "R1", "8", i16(1), "0"}), 0, R"([{"uid": 1, "type": 0}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    startPlan();
    send(c.keyword, Variant(dictionary({{"TA", c.relation}})));
    EXPECT_EQ(errorNumber(), c.number);
    EXPECT_EQ(predecessors(1), json::parse(c.linksToB));
    EXPECT_TRUE(predecessors(2).empty());
    EXPECT_EQ(assignments(0).at(0).at("work"), 60);
  }
}

TEST_F(RelationSyncTest, AnEmptyKeyOrAValueThatIsNoDictionaryEndsTheList) {
  startPlan();
  send("SYNCTBOM", Variant(dictionary({{"", array({"", "TC", i16(1), "0", i16(2)})},
                                       {"TA", array({"", " TC ", i16(1), "0", i16(2)})}})));
  EXPECT_EQ(errorNumber(), err::SubscriptOutOfRange);
  EXPECT_TRUE(predecessors(2).empty());
  send("SYNCRBOM", Variant(array({})));
  EXPECT_EQ(errorNumber(), err::TypeMismatch);
}

TEST_F(RelationSyncTest, AssignmentsAreUpdatedOrCreatedWithBothAmounts) {
  startPlan();
  send("SYNCRBOM",
       Variant(dictionary({{"TA^$&&$^R1", array({"TA", "R1", "8", i16(1), " 2 ", i16(2)})},
                           {"TC^$&&$^R2", array({"TC", " R2 ", 1.6, i16(0), "1", i16(3)})}})));
  EXPECT_EQ(assignments(0), json::parse(R"([{"resource": 1, "work": 480, "delay": 960}])"));
  // The resource name is trimmed before the lookup, which holds " R2 " as read: not found.
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  EXPECT_TRUE(assignments(2).empty());
  rbom("TC", array({"TC", "R1", 1.6, i16(0), "1", i16(3)}));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(assignments(2), json::parse(R"([{"resource": 1, "work": 2, "delay": 2400}])"));
}

TEST_F(RelationSyncTest, EachAmountUnitCodeWritesItsLetter) {
  const struct {
    int16_t code;
    int32_t minutes;
  } cases[] = {{0, 2}, {1, 120}, {2, 960}, {3, 4800}, {5, 120}, {7, 120}, {-1, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    startPlan();
    rbom("TA", array({"TA", "R1", "8", i16(1), "2", i16(c.code)}));
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    EXPECT_EQ(assignments(0).at(0).at("delay"), c.minutes);
  }
}

TEST_F(RelationSyncTest, AnAmountThatIsNoNumberFailsItsRelationOnly) {
  startPlan();
  send("SYNCRBOM",
       Variant(dictionary({{"TA^$&&$^R1", array({"TA", "R1", "abc", i16(1), "2", i16(2)})},
                           {"TC^$&&$^R1", array({"TC", "R1", "4", i16(1), "0", i16(2)})}})));
  EXPECT_EQ(errorNumber(), err::TypeMismatch);
  EXPECT_EQ(assignments(0).at(0).at("work"), 60);
  EXPECT_EQ(assignments(2), json::parse(R"([{"resource": 1, "work": 240, "delay": 0}])"));
}

// The resource dictionary is built again for every relation.
TEST_F(RelationSyncTest, EveryAssignmentRelationRebuildsTheResourceDictionary) {
  startPlan();
  send("SYNCRBOM", Variant(dictionary({{"TA", array({"TA", "R1", "1", i16(1), "0", i16(2)})},
                                       {"TB", array({"TB", "R1", "1", i16(1), "0", i16(2)})},
                                       {"TC", array({"TC", "R1", "1", i16(1), "0", i16(2)})}})));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  int builds = 0;
  for (const std::string& text : entered()) builds += text == "MSProjCreateResDict";
  EXPECT_EQ(builds, 3);
}

}  // namespace
}  // namespace marlowick
