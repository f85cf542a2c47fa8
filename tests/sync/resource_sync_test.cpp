// Resource records written back: "SYNCRES" and "ADDRES" through SetValue.
#include "sync/resource_sync.hpp"

#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::dictionary;
using testing::json;
using testing::Names;
using testing::plan;
using testing::resourceRecord;
using testing::row;
using testing::world;

// The tests load a simulated schedule, send dictionaries of resource records under the two
// keywords, then read the result from the saved project and the error state. SYNCRES finds its
// resource by the dictionary key, while ADDRES takes its position from the key and the revision
// name from the record. Resource indexes count from zero, in saved order.
class ResourceSyncTest : public testing::SyncTest {
 protected:
  // Anna R1, Ben " R2", Cleo r3 (a material resource) in Plan.
  void startPlan() {
    // The blank in " R2" and the small letter in "r3" matter: they are near misses for an exact
    // lookup. Cleo's type 1 lets a later test see the change to a work resource.
    start(world({plan("Plan", "/data/Plan.mpp", {}, {},
                      {row("Anna", "R1"), row("Ben", " R2"), row("Cleo", "r3", {{"type", 1}})})}));
  }
  json resource(size_t r) { return savedRow(0, "resources", r); }
};

TEST_F(ResourceSyncTest, SyncResWritesNameAndMailTrimmedFoundByTheExactName) {
  startPlan();
  // The key picks the row, not the record's own revision name: "x" is neither looked up nor
  // written, so the first row still carries R1 afterwards.
  send("SYNCRES",
       Variant(dictionary({{"R1", Variant(resourceRecord("x", " Anna K ", " anna@x.org "))},
                           {"R2", Variant(resourceRecord("x", "wrong", ""))},
                           {"R3", Variant(resourceRecord("x", "wrong", ""))}})));
  EXPECT_EQ(resource(0).at("name"), "Anna K");
  EXPECT_EQ(resource(0).at("email"), "anna@x.org");
  EXPECT_EQ(resourceField(0, 0), "R1");
  // Neither " R2" nor "r3" is R2 or R3: both records fail on their missing resource.
  EXPECT_EQ(resource(1).at("name"), "Ben");
  EXPECT_EQ(resource(2).at("name"), "Cleo");
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
}

TEST_F(ResourceSyncTest, RecordsOfTwoEntriesAreIgnored) {
  startPlan();
  auto record = resourceRecord("R1", "Anna K", "a@x.org");
  // Without the mail, two entries are left. SYNCRES then changes nothing, while ADDRES still
  // creates the row but leaves its revision name empty.
  record->remove("EMail");
  send("SYNCRES", Variant(dictionary({{"R1", Variant(record)}})));
  auto added = resourceRecord("R4", "Dana", "d@x.org");
  added->remove("EMail");
  send("ADDRES", Variant(dictionary({{"^$&&$^", Variant(added)}})));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(resource(0).at("name"), "Anna");
  // The new resource keeps only its name.
  ASSERT_EQ(savedCount(0, "resources"), 4u);
  EXPECT_EQ(resource(3).at("name"), "Dana");
  EXPECT_EQ(resourceField(0, 3), "");
}

TEST_F(ResourceSyncTest, AddResCreatesAtTheAnchorOrAtTheEndAsAWorkResource) {
  // The text after the separator is the anchor, and the new row takes the anchor's index: " R2"
  // stands at 1, so Dana lands at 1 and Ben moves down.
  const struct {
    const char* key;
    size_t at;
  } cases[] = {
      {"^$&&$^", 3},
      {"x^$&&$^ R2", 1},
      {"x^$&&$^r3", 2},
      {"x^$&&$^R2", 3},  // no resource carries R2 exactly: no anchor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case needs a fresh schedule, as a row already carrying R4 would be updated instead of
    // created.
    startPlan();
    send("ADDRES",
         Variant(dictionary({{c.key, Variant(resourceRecord(" R4 ", " Dana ", " d@x.org "))}})));
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    ASSERT_EQ(savedCount(0, "resources"), 4u);
    const json r = resource(c.at);
    EXPECT_EQ(r.at("name"), "Dana");
    EXPECT_EQ(r.at("email"), "d@x.org");
    EXPECT_FALSE(r.contains("type"));  // a work resource
    EXPECT_EQ(r.at("uid"), 4);
    EXPECT_EQ(resourceField(0, c.at), "R4");
  }
}

TEST_F(ResourceSyncTest, AddResUpdatesTheResourceThatCarriesTheTrimmedName) {
  startPlan();
  // The prefixes a and b only keep the keys distinct. Entry order counts: the third record,
  // trimmed to R5, finds the row the second one made, giving 3 + 1 = 4 rows and the last name
  // sent.
  send("ADDRES", Variant(dictionary({{"^$&&$^", Variant(resourceRecord(" r3 ", "Cleo M", ""))},
                                     {"a^$&&$^", Variant(resourceRecord("R5", "Eve", ""))},
                                     {"b^$&&$^", Variant(resourceRecord("R5 ", "Eve 2", ""))}})));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  // r3 is updated where it stands and becomes a work resource; R5 is created once.
  ASSERT_EQ(savedCount(0, "resources"), 4u);
  EXPECT_EQ(resource(2).at("name"), "Cleo M");
  EXPECT_FALSE(resource(2).contains("type"));
  EXPECT_EQ(resource(3).at("name"), "Eve 2");
}

TEST_F(ResourceSyncTest, ARefusedNameEndsTheRecordAndIsReportedAtTheEnd) {
  startPlan();
  // The name is written before the mail, so refusing "A[nna]" leaves R1 without a mail, yet the r3
  // record is still processed.
  send("SYNCRES", Variant(dictionary({{"R1", Variant(resourceRecord("R1", "A[nna]", "a@x"))},
                                      {"r3", Variant(resourceRecord("r3", "Cleo", "c@x"))}})));
  EXPECT_EQ(resource(0).at("name"), "Anna");
  EXPECT_FALSE(resource(0).contains("email"));
  EXPECT_EQ(resource(2).at("email"), "c@x");
  EXPECT_EQ(errorNumber(), 1101);
  EXPECT_EQ(errorLines().size(), 4u);
}

TEST_F(ResourceSyncTest, AnAddKeyWithoutTheSeparatorOrAValueThatIsNoDictionaryEndsTheList) {
  startPlan();
  // The failure comes before a row is created, so the count checked below is still three.
  send("ADDRES", Variant(dictionary({{"no separator", Variant(resourceRecord("R4", "D", ""))}})));
  EXPECT_EQ(errorNumber(), err::SubscriptOutOfRange);
  send("SYNCRES", Variant(int32_t{1}));
  EXPECT_EQ(errorNumber(), err::TypeMismatch);
  EXPECT_EQ(savedCount(0, "resources"), 3u);
  EXPECT_FALSE(MSProjSyncResList("ROOT", Variant(dictionary({}))));
}

}  // namespace
}  // namespace marlowick
