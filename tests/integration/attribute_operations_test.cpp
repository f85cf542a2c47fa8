// The attribute commands: project fields, custom document properties and the special names.
#include <gtest/gtest.h>

#include "integration/integration_fixture.hpp"
#include "sim/model/state.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::project;
using testing::world;
using Lines = std::vector<std::string>;

// Passed as the third argument, -1 selects the special names such as STATUS. With 0 the same word
// is looked up as a property.
constexpr int32_t kSpecial = -1;
const Variant kPlain{int32_t{0}};
const Variant kSpecialType{kSpecial};
const Variant kKind{int32_t{3}};

class AttributeOperationsTest : public testing::IntegrationTest {
 protected:
  // Master (active, summary " Master ", notes " Plan ") holds Sub; Master has the property
  // "Client".
  void SetUp() override {
    IntegrationTest::SetUp();
    // The blanks around the name and the notes let the tests tell a trimmed result from the stored
    // text.
    json master = project(" Master ", "/data/Master.mpp", {"/data/Sub.mpp"});
    master["summary"]["notes"] = " Plan ";
    master["summary"]["start"] = "2025-02-03T08:00:00";
    master["properties"] = {{{"name", "Client"}, {"type", 4}, {"value", "Bremen"}}};
    json sub = testing::insertedProject("Sub", "/data/Sub.mpp");
    useWorld(world({master, sub}));
    freshObject();
  }

  sim::ProjectData& master() { return *world_->state().active; }
  // Relies on Sub's row being Master's first task. Like master(), it gives the live simulated
  // project, so a test can change the state without going through the object.
  sim::ProjectData& sub() { return *master().tasks.front()->inserted; }
  // Compares names exactly, unlike the commands, which ignore letter case. The pointer belongs to
  // the project's row and must not be used after that row is deleted.
  const sim::PropertyRow* property(sim::ProjectData& p, const std::string& name) {
    for (const auto& row : p.properties) {
      if (row->name == name) return row.get();
    }
    return nullptr;
  }

  Variant get(const std::string& objid, const std::string& name, const Variant& type = kPlain) {
    return call("GetAttribute", {objid, name, type, kKind});
  }
  // The value is the last argument of the real call. Here the type comes last so that it can be
  // left out.
  void set(const std::string& objid, const std::string& name, const Variant& value,
           const Variant& type = kPlain) {
    call("SetAttribute", {objid, name, type, kKind, value});
  }
  // Matches a whole text, not a part of it, so trailing blanks count.
  bool hasInfo(const std::string& text) {
    const Lines info = texts("WriteInfo");
    return std::find(info.begin(), info.end(), text) != info.end();
  }
};

TEST_F(AttributeOperationsTest, FieldNamesReadTheSummaryTaskWhateverThePropertiesHold) {
  set("ROOT", "PM_NAME", "Other");  // adds a linked property, then writes the name
  set("Other", "pm_desc", "x");
  // Client is at index 0, so the first write put PM_NAME at 1 and the second put pm_desc at the
  // back. The second write addresses the document as "Other", the summary name the first had just
  // set.
  master().properties.back()->value = "stale";  // the property "pm_desc" says something else
  master().properties[1]->value = "stale";      // and so does "PM_NAME"
  // With the padded name back in the summary and "stale" in the property, the result "Master" can
  // only be the summary's name, trimmed.
  master().summary->name = " Master ";
  EXPECT_EQ(get("root", "PM_NAME"), Variant("Master"));
  EXPECT_EQ(get("root", "pm_desc"), Variant("x"));
  EXPECT_EQ(get("root", "Client"), Variant("Bremen"));
  EXPECT_EQ(errorNumber(), 0);
}

TEST_F(AttributeOperationsTest, ReadingAPropertyRunsTheApplicationCallsAroundTheWalk) {
  // Counts and log are cleared so that the numbers below belong to this one read.
  world_->resetCounts();
  log().clear();
  EXPECT_EQ(get("ROOT", "Client"), Variant("Bremen"));
  EXPECT_EQ(world_->calls("Application.Invoke2034"), 1);
  EXPECT_EQ(world_->calls("Application.Invoke607"), 1);
  const Lines out = texts("WriteOut");
  EXPECT_NE(std::find(out.begin(), out.end(), "MSProjGetProperty: Client=Bremen"), out.end());
}

TEST_F(AttributeOperationsTest, AMissingPropertyReadsAsNothingWithoutAnError) {
  // A missing property is an ordinary answer: Nothing, a clear error state and an information
  // line. A missing document, in the next test, gives the empty string and an error instead.
  EXPECT_EQ(get("ROOT", "Missing"), Variant::nothing());
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_TRUE(hasInfo("Doesn't get the property for the name Missing"));
  // Ttype 0 makes "STATUS" an ordinary property name.
  EXPECT_EQ(get("ROOT", "STATUS"), Variant::nothing());
}

TEST_F(AttributeOperationsTest, ADocumentNotFoundFailsTheProperty) {
  EXPECT_EQ(get("NOSUCH", "Client"), Variant(""));
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  set("NOSUCH", "Client", "x");
  // errorNumber() does not clear the state by itself, so each of these checks needs a failing
  // command just before it.
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  call("DeleteAttribute", {"NOSUCH", "Client", kKind});
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
}

TEST_F(AttributeOperationsTest, SpecialNamesNeedTheTypeMinusOne) {
  // The special names ignore letter case, and so does the document ID "sub" below.
  EXPECT_EQ(get("ROOT", "status", kSpecialType), Variant(int32_t{0}));
  EXPECT_EQ(get("ROOT", "exte", kSpecialType), Variant("mpp"));
  EXPECT_EQ(get("sub", "EXTE", kSpecialType), Variant("mpp"));
  // FILELOADED takes a file path: letter case aside; no path at all leaves the empty string.
  EXPECT_EQ(get("/DATA/master.MPP", "FileLoaded", kSpecialType), Variant(true));
  EXPECT_EQ(get("/data/Sub.mpp", "FILELOADED", kSpecialType), Variant(true));
  // A path of a project that is not loaded gives False, whereas the .xml name below does not count
  // as a path, so no Boolean is set at all.
  EXPECT_EQ(get("/data/Gone.mpd", "FILELOADED", kSpecialType), Variant(false));
  EXPECT_EQ(get("/data/Master.xml", "FILELOADED", kSpecialType), Variant(""));
  EXPECT_EQ(get("ROOT", " STATUS", kSpecialType), Variant::nothing());  // no trimming
  EXPECT_EQ(errorNumber(), 0);
}

TEST_F(AttributeOperationsTest, WritingAFieldTheFirstTimeAddsALinkedProperty) {
  set("ROOT", "pm_name", "  Renamed  ");
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  // The property keeps the spelling given in the call, so the exact search finds "pm_name".
  const sim::PropertyRow* added = property(master(), "pm_name");
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->linkToContent);
  EXPECT_EQ(added->linkSource, "Name");
  // A linked field is stored trimmed: "  Renamed  " becomes "Renamed" in both the property and the
  // summary task. Owner below keeps its blanks.
  EXPECT_EQ(added->value, Variant("Renamed"));
  EXPECT_EQ(master().summary->name, "Renamed");  // so the document ID changed
  // Documents are found by the summary name, letter case aside, so the new name works at once as
  // an ID.
  EXPECT_EQ(call("GetFileName", {"renamed"}), Variant("/data/Master.mpp"));

  set("ROOT", "Owner", " Ann ");  // any other name: an unlinked text, as given
  const sim::PropertyRow* owner = property(master(), "Owner");
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(owner->linkToContent);
  EXPECT_EQ(owner->value, Variant(" Ann "));
}

// The first write of STARTDATE sets the summary task's start, later ones the project's.
TEST_F(AttributeOperationsTest, DatesGoToTheSummaryTaskFirstAndToTheProjectThen) {
  // Taken before the first write, to show that 3 March reaches only the summary task and that 7
  // April then moves the project's start. The two writes spell the name differently and still
  // count as first and second.
  const Date before = master().start;
  set("ROOT", "StartDate", "2025-03-03T08:00:00");
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(master().start, before);
  EXPECT_EQ(get("ROOT", "STARTDATE"), Variant(master().summary->start));
  const Date summaryStart = master().summary->start;
  set("ROOT", "STARTDATE", "2025-04-07T08:00:00");
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(master().summary->start, summaryStart);
  EXPECT_NE(master().start, before);
}

TEST_F(AttributeOperationsTest, ADocNameEqualToTheSummaryNameIsStoredButRefused) {
  // The blank at the end belongs to the text, and hasInfo would not match without it.
  const std::string line =
      "Document Name and Project name are identical, please rename project summary name ";
  set("ROOT", "DOCNAME", " MASTER ");
  EXPECT_TRUE(hasInfo(line));
  EXPECT_EQ(errorNumber(), 0);
  // The clash is only reported: the property is stored all the same and the error number stays 0.
  ASSERT_NE(property(master(), "DOCNAME"), nullptr);
  // Without this the line logged by the first write would still be found, and the check below
  // would fail.
  log().clear();
  set("ROOT", "docname", " master ");  // only "DOCNAME" exactly is checked
  EXPECT_FALSE(hasInfo(line));
}

TEST_F(AttributeOperationsTest, SetAttributeStripsOnePrefixAndNamesItsTarget) {
  // The prefix is matched by exact case and removed once. "COMPONENTSub" becomes "Sub", but
  // "COMPONENTPM_PROJECTSub" becomes "PM_PROJECTSub", which names no document. "DOCUMENT SUB"
  // leaves " SUB", which still finds Sub, while "PM_PROJECT" leaves nothing and fails.
  const struct {
    const char* objid;
    const char* target;
    bool renamed;
  } cases[] = {
      {"COMPONENTSub", "Sub", true},  {"PM_PROJECTsub", "sub", true},
      {"DOCUMENT SUB", " SUB", true}, {"componentSub", "componentSub", false},
      {"PM_PROJECT", "", false},      {"COMPONENTPM_PROJECTSub", "PM_PROJECTSub", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.objid);
    // An earlier case may have left "New.mpp" here, which would make a refused rename look like a
    // successful one.
    sub().name = "Sub.mpp";
    log().clear();
    set(c.objid, "ChangeCompName", "New.mpp", kSpecialType);
    // Must be read before errorNumber(), which is a traced operation itself and would add the last
    // exit line.
    const Lines out = texts("WriteOut");
    EXPECT_EQ(out.back(), std::string("Integration.CADintegr2_SetAttribute : ") + c.target +
                              ", name:ChangeCompName");
    EXPECT_EQ(sub().name, c.renamed ? "New.mpp" : "Sub.mpp");
    EXPECT_EQ(errorNumber(), c.renamed ? 0 : err::ObjectNotSet);
  }
  // ChangeCompName changes the project's file name only. The summary name, by which Sub is found,
  // is untouched, so each round can find it again.
  EXPECT_EQ(sub().summary->name, "Sub");  // the document ID stays
}

TEST_F(AttributeOperationsTest, AValueThatDoesNotConvertIsTheOperationsError) {
  set("ROOT", "STATUS", "abc", kSpecialType);
  EXPECT_EQ(errorNumber(), err::TypeMismatch);
  // The third entry line comes from the errorNumber() call just above. The first two show that the
  // operation had started and connected before the text "abc" failed to convert, so this is no
  // failure of the call itself.
  EXPECT_EQ(texts("WriteIn"), (Lines{"Integration.CADintegr2_SetAttribute", "MSProjConnect",
                                     "Integration.CADintegr2_GetErrorNumber"}));
  // Even after the failure the exit line is written. It is second because the nested MSProjConnect
  // leaves first.
  EXPECT_EQ(texts("WriteOut")[1], "Integration.CADintegr2_SetAttribute : ROOT, name:STATUS");
  set("ROOT", "status", Variant(int32_t{3}), kSpecialType);
  EXPECT_EQ(errorNumber(), 0);
}

TEST_F(AttributeOperationsTest, DeleteRemovesOnlyACustomProperty) {
  // The property is stored as "Client", so the search for the one to delete ignores letter case.
  call("DeleteAttribute", {"ROOT", "client", kKind});
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_TRUE(master().properties.empty());
  call("DeleteAttribute", {"ROOT", "PM_NAME", kKind});  // no property: the field stays
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_TRUE(hasInfo("Doesn't get the property for the name PM_NAME"));
  EXPECT_EQ(master().summary->name, " Master ");
  // SetAttribute would strip this prefix and reach Sub. DeleteAttribute does not, so no document
  // matches.
  call("DeleteAttribute", {"DOCUMENTSub", "Client", kKind});  // looked up whole
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
}

TEST_F(AttributeOperationsTest, WithNoApplicationNoRoutineRuns) {
  // The object made in SetUp is let go before its world is taken away, and the new one is created
  // with no application to connect to.
  object_.reset();
  useWorld(nullptr);
  freshObject();
  EXPECT_EQ(get("ROOT", "Client"), Variant(""));
  EXPECT_EQ(errorNumber(), err::CannotCreateObject);
}

}  // namespace
}  // namespace marlowick
