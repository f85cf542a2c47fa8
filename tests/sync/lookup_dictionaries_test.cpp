// The lookup dictionaries: built from the active project's family, each named row under its own
// project, keys exact; a duplicate name is logged and does not cut the build short.
#include "sync/lookup_dictionaries.hpp"

#include "diagnostics/error_state.hpp"
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::Names;
using testing::plan;
using testing::row;
using testing::world;

class LookupDictionariesTest : public testing::SyncTest {
 protected:
  // Master (active) inserts Sub; Other is open but outside the family.
  void startFamily() {
    start(world({plan("Master", "/data/Master.mpp", {row("Kick-off", " T1 "), row("Review", "t1")},
                      {"/data/Sub.mpp"}, {row("Anna", " R1 "), row("Ben", "r1")}),
                 plan("Sub", "/data/Sub.mpp", {row("Piles", "S1")}, {}, {row("Crane", "R2")}),
                 plan("Other", "/data/Other.mpp", {row("Elsewhere", "O1")})}));
  }
  static std::string nameOf(const Variant& entry) { return entry.as<Task>()->Name(); }
};

TEST_F(LookupDictionariesTest, TaskKeysAreTrimmedAndExactEachRowUnderItsOwnProject) {
  startFamily();
  MSProjCreateTaskDict();
  EXPECT_EQ(gErrNumber, 0);
  // The row standing for Sub belongs to Master and has no name, so it is not entered; Sub's rows
  // come once, from Sub.
  EXPECT_EQ(keys(gTaskDict), (Names{"T1", "t1", "S1"}));
  EXPECT_EQ(nameOf(gTaskDict->item("T1")), "Kick-off");
  EXPECT_EQ(nameOf(gTaskDict->item("S1")), "Piles");
  EXPECT_EQ(lines().front(), "WriteIn\tMSProjCreateTaskDict");
  EXPECT_EQ(lines().back(), "WriteOut\tMSProjCreateTaskDict");
}

TEST_F(LookupDictionariesTest, ResourceKeysAreKeptAsRead) {
  startFamily();
  MSProjCreateResDict();
  EXPECT_EQ(gErrNumber, 0);
  EXPECT_EQ(keys(gResDict), (Names{" R1 ", "r1", "R2"}));
  EXPECT_EQ(gResDict->item("R2").as<Resource>()->Name(), "Crane");
}

// Every row after a duplicate is still entered; the first row keeps the name, and the error's
// detail names it. Rows without a name are not entered at all, so they are never duplicates;
// blank rows are passed over.
TEST_F(LookupDictionariesTest, ADuplicateIsLoggedAndTheBuildGoesOn) {
  const json blank = {{"blank", true}};
  const struct {
    const char* name;
    bool resources;
    std::vector<json> rows;
    Names keys;
    const char* firstUnder;  // the key whose entry is checked
    const char* firstName;   // the row that holds it
    int duplicates;
    const char* detail;  // of the error left in the state
  } cases[] = {
      {"unnamed tasks are not entered",
       false,
       {row("A"), row("B"), row("C", "N3"), row("D")},
       {"N3"},
       "N3",
       "C",
       0,
       ""},
      {"task names of blanks are empty once trimmed",
       false,
       {row("A", " "), row("B", "  "), row("C", "N")},
       {"N"},
       "N",
       "C",
       0,
       ""},
      {"names equal once trimmed",
       false,
       {row("A", "X"), row("B", " X "), row("C", "Y")},
       {"X", "Y"},
       "X",
       "A",
       1,
       "two tasks carry the revision name \"X\""},
      {"blank task rows are passed over",
       false,
       {blank, row("A", "T1"), blank, row("B", "T2"), blank},
       {"T1", "T2"},
       "T2",
       "B",
       0,
       ""},
      {"unnamed resources are not entered",
       true,
       {row("A"), row("B"), row("C", "R3")},
       {"R3"},
       "R3",
       "C",
       0,
       ""},
      {"a resource name of blanks is a name",
       true,
       {row("A", " "), row("B", " "), row("C")},
       {" "},
       " ",
       "A",
       1,
       "two resources carry the revision name \" \""},
      {"resource names differ by blanks",
       true,
       {row("A", "R"), row("B", " R ")},
       {"R", " R "},
       " R ",
       "B",
       0,
       ""},
      {"blank resource rows are passed over",
       true,
       {blank, row("A", "R1"), blank, row("B", "R2")},
       {"R1", "R2"},
       "R2",
       "B",
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<json> none;
    start(world({plan("Plan", "/data/Plan.mpp", c.resources ? none : c.rows, {},
                      c.resources ? c.rows : none)}));
    std::shared_ptr<Dictionary>& dict = c.resources ? gResDict : gTaskDict;
    c.resources ? MSProjCreateResDict() : MSProjCreateTaskDict();
    EXPECT_EQ(keys(dict), c.keys);
    const Variant entry = dict->item(c.firstUnder);
    EXPECT_EQ(c.resources ? entry.as<Resource>()->Name() : nameOf(entry), c.firstName);
    EXPECT_TRUE(dict->item("").isEmpty());
    Names expected;
    for (int i = 0; i < c.duplicates; ++i) {
      expected.push_back("ErrNo: 457");
      expected.push_back(
          "ErrMsg: This key is already associated with an element of this "
          "collection");
    }
    EXPECT_EQ(errorLines(), expected);
    EXPECT_EQ(gErrNumber, c.duplicates ? err::DuplicateKey : 0);
    EXPECT_EQ(errorDetail(), c.detail);
    EXPECT_EQ(lines().back(),
              c.resources ? "WriteOut\tMSProjCreateResDict" : "WriteOut\tMSProjCreateTaskDict");
  }
}

// The dictionary that existed is emptied, not replaced or removed.
TEST_F(LookupDictionariesTest, WithNoProjectOpenTheBuildLogsAndLeavesItsDictionaryEmpty) {
  start(world({}));
  auto before = std::make_shared<Dictionary>();
  before->add("stale", Variant(int32_t{1}));
  gTaskDict = before;
  MSProjCreateTaskDict();
  EXPECT_EQ(gTaskDict, before);
  EXPECT_EQ(gTaskDict->count(), 0);
  EXPECT_EQ(gErrNumber, 1100);
  MSProjCreateResDict();
  ASSERT_TRUE(gResDict);
  EXPECT_EQ(gResDict->count(), 0);
}

// The active project decides, not a document a command names: Other's rows never enter.
TEST_F(LookupDictionariesTest, OnlyTheActiveFamilyIsWalked) {
  startFamily();
  world_->application()->GetProjects()->Item(Variant("Other.mpp"))->Activate();
  MSProjCreateTaskDict();
  EXPECT_EQ(keys(gTaskDict), (Names{"O1"}));
}

}  // namespace
}  // namespace marlowick
