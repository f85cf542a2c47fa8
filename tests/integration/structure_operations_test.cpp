// The structure commands: subproject listings, insert and replace.
#include <gtest/gtest.h>

#include "common/collection.hpp"
#include "diagnostics/error_state.hpp"
#include "integration/integration_fixture.hpp"
#include "msproject/connection.hpp"
#include "msproject/subproject_structure.hpp"
#include "sim/model/state.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::project;
using testing::world;
using Lines = std::vector<std::string>;

// A holds B (which holds C, and C holds F) and E; B is inserted a second time, E's name has
// surrounding spaces.
json assembly() {
  // The order given here is the order of state().projects, so later tests reach A as projects[0]
  // and B as projects[1].
  return world({project("A", "/d/A.mpp", {"/d/B.mpp", "/d/E.mpp", "/d/B.mpp"}),
                testing::insertedProject("B", "/d/B.mpp", {"/d/C.mpp"}),
                testing::insertedProject("C", "/d/C.mpp", {"/d/F.mpp"}),
                testing::insertedProject("F", "/d/F.mpp"),
                testing::insertedProject(" E ", "/d/E.mpp"), project("Lone", "/d/Lone.mpp")});
}

// Keeps the collection's order and its duplicates, so a test can tell a repeated entry from a
// single one. The Variant must hold a Collection.
Lines collected(const Variant& v) {
  Lines out;
  for (const Variant& item : *v.as<Collection>()) out.push_back(item.asString());
  return out;
}

// Besides returning the keys in the dictionary's own order, this checks that each entry's value
// equals its key.
Lines keysOf(const Variant& v) {
  Lines out;
  for (const auto& [key, value] : *v.as<Dictionary>()) {
    EXPECT_EQ(value, Variant(key));
    out.push_back(key);
  }
  return out;
}

class StructureOperationsTest : public testing::IntegrationTest {
 protected:
  void SetUp() override {
    IntegrationTest::SetUp();
    useWorld(assembly());
    freshObject();
  }
  Variant references(const std::string& id, int32_t kind, int32_t level) {
    return call("GetReferences", {id, Variant(kind), Variant(level)});
  }
  Lines info() { return texts("WriteInfo"); }
  // Matches a whole line, not a part of it, so blanks count: the text for " E " must carry them.
  bool hasInfo(const std::string& text) {
    const Lines lines = info();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

TEST_F(StructureOperationsTest, TheFirstLevelListsEveryEntryTrimmed) {
  // B comes back twice because A holds it twice; the first level does not merge duplicates.
  EXPECT_EQ(collected(references("ROOT", 0, 1)), (Lines{"B", "E", "B"}));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_TRUE(hasInfo("Adding File to Collection:  E "));  // the line shows it untrimmed
}

TEST_F(StructureOperationsTest, AllLevelsListEachNameOnceEveryEntryBeforeWhatItHolds) {
  // Level 2 is no depth limit: F sits three levels below A (A, B, C, F) and is still listed. The
  // second B adds no key, and the expected order has F ahead of C, which holds it.
  for (int32_t level : {0, 2, -1}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(keysOf(references("root", 0, level)), (Lines{"B", "F", "C", "E"}));
    EXPECT_EQ(errorNumber(), 0);
  }
  EXPECT_TRUE(hasInfo("Adding... Key:  E "));
}

TEST_F(StructureOperationsTest, WithoutTheDeepFlagOnlyTheFirstLevelIsListed) {
  object();
  // The listing function is called directly below, not through the object, so the application has
  // to be attached first.
  call("GetCurrentID");  // attaches
  std::shared_ptr<Dictionary> levels;
  EXPECT_TRUE(MSProjGetAllEntityLevels("ROOT", VbFalse, levels));
  EXPECT_EQ(levels->keys(), (Lines{"B", "E"}));
  // A new dictionary keeps the first listing's keys out of the count, so the 4 stands for B, C, F
  // and E from this call alone.
  levels = std::make_shared<Dictionary>();
  EXPECT_TRUE(MSProjGetAllEntityLevels("ROOT", VbBool(1), levels));  // any non-zero value
  EXPECT_EQ(levels->count(), 4);
}

TEST_F(StructureOperationsTest, ADocumentWithoutSubprojectsListsNothing) {
  EXPECT_EQ(collected(references("C", 0, 1)), (Lines{"F"}));  // a subproject is found by ID
  // Drops the lines logged for C, so the checks below see only what later queries write.
  log().clear();
  EXPECT_EQ(collected(references("F", 0, 1)), Lines{});
  EXPECT_TRUE(hasInfo("MSProjGetFirstLevelEntities : Document doesnt have subprojects"));
  EXPECT_EQ(keysOf(references("F", 0, 0)), Lines{});
  EXPECT_TRUE(hasInfo("MSProjGetAllEntityLevels : Project is not an Assembly"));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(collected(references("Lone", 0, 1)), Lines{});  // not in the active family
  EXPECT_TRUE(hasInfo("MSProjGetFirstLevelEntities : No document found from the ID"));
  EXPECT_EQ(keysOf(references("Lone", 0, 0)), Lines{});
  EXPECT_TRUE(hasInfo("MSProjGetAllEntityLevels : No project found from the ID"));
}

TEST_F(StructureOperationsTest, AnotherKindListsNothing) {
  // An unsupported kind gives Nothing rather than an empty collection, and raises no error.
  EXPECT_EQ(references("ROOT", 1, 1), Variant::nothing());
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(world_->calls("Project.GetSubprojects"), 0);
}

TEST_F(StructureOperationsTest, AFailingListDropsThePartialResult) {
  // The first subproject is read before the second read fails, yet the caller gets Nothing instead
  // of a collection holding just B.
  world_->failCall("Subproject.SourceProject", 2, 1004, "Simulated failure");
  EXPECT_EQ(references("ROOT", 0, 1), Variant::nothing());
  EXPECT_EQ(errorNumber(), 1004);
}

// The project's own name changes; its summary-task name, the document ID, stays.
TEST_F(StructureOperationsTest, ReplaceRenamesTheProjectOfTheOldId) {
  const struct {
    const char* oldId;
    int32_t error;
  } cases[] = {{"b", 0}, {"root", 0}, {"NOSUCH", err::ObjectNotSet}};
  // The cases share one world, so the names checked after the loop show the combined effect of all
  // three calls. Only "b" changes a name; "root" reports no error but leaves A.mpp as it was.
  call("GetCurrentID");  // Replace works on an application attached before
  log().clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oldId);
    call("Replace", {c.oldId, "New.mpp", "true"});
    EXPECT_EQ(errorNumber(), c.error);
  }
  const auto& projects = world_->state().projects;
  EXPECT_EQ(projects[1]->name, "New.mpp");
  EXPECT_EQ(projects[1]->summary->name, "B");
  EXPECT_EQ(projects[0]->name, "A.mpp");  // "ROOT" is never replaced
  EXPECT_EQ(texts("BeginTiming"), Lines{});
}

TEST_F(StructureOperationsTest, ReplaceBeforeAnyAttachmentRecordsAFailure) {
  // With no attaching call before it, the same request that renames B elsewhere ends in an error
  // and B keeps its name.
  call("Replace", {"B", "New.mpp", "TRUE"});
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  EXPECT_EQ(world_->state().projects[1]->name, "B.mpp");
}

TEST_F(StructureOperationsTest, AssemblyComponentInsertsTheFileIntoTheActiveProject) {
  call("AssemblyComponent", {"/d/Lone.mpp"});
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(collected(references("ROOT", 0, 1)), (Lines{"B", "E", "B", "Lone"}));
  EXPECT_FALSE(gMSProjGlobal.isNothing());  // kept for the next insert
  call("AssemblyComponent", {"/d/A.mpp"});  // a project cannot hold itself
  EXPECT_NE(errorNumber(), 0);
  // The count of 2 includes the refused insert: it got as far as the application's own call and
  // failed there.
  EXPECT_EQ(world_->calls("Global.ConsolidateProjects"), 2);
}

TEST_F(StructureOperationsTest, AssemblyComponentWithNoProjectOpenInsertsNothing) {
  // Replaces the world from SetUp; the new object then starts against an application with no
  // project open.
  useWorld(world({}));
  freshObject();
  call("AssemblyComponent", {"/d/Lone.mpp"});
  EXPECT_NE(errorNumber(), 0);
  EXPECT_TRUE(gMSProjGlobal.isNothing());
}

TEST_F(StructureOperationsTest, SelectingAComponentSelectsNothing) {
  call("GetCurrentID");  // attaches
  // The result is True in both calls, even after the application is cleared, so a failure shows
  // only in gErrNumber.
  EXPECT_TRUE(MSProjSelectAssyComponent("anything"));
  EXPECT_EQ(gErrNumber, 0);
  gMSProjApp = nullptr;
  EXPECT_TRUE(MSProjSelectAssyComponent("ROOT"));
  EXPECT_NE(gErrNumber, 0);  // the active project could not be read
}

}  // namespace
}  // namespace marlowick
