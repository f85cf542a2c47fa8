// Connection, document IDs and the document family, against the simulated application.
#include "msproject/document_lookup.hpp"

#include <gtest/gtest.h>

#include "msproject/connection.hpp"
#include "msproject/document_names.hpp"
#include "msproject/sim_fixture.hpp"
#include "msproject/trace_invariants.hpp"
#include "sim/model/state.hpp"

namespace marlowick {
namespace {

using testing::project;
using testing::world;

// Master holds B and D; B holds C. Other is open but not part of the family.
testing::json familyWorld() {
  // Master is the first project, and it is the active one: "ROOT" resolves to it below. The blanks
  // in "  Sub-B " and the mixed upper and lower case supply the trimming and case rows of the
  // tests that use this world.
  return world({project("Master-01", "/data/Master.mpp", {"/data/B.mpp", "/data/D.mpp"}),
                project("  Sub-B ", "/data/B.mpp", {"/data/C.mpp"}),
                project("SUB-C", "/data/C.mpp"), project("sub-d", "/data/D.mpp"),
                project("OTHER", "/data/Other.mpp")});
}

std::string chainFile(int i) { return "/chain/P" + std::to_string(i) + ".mpp"; }

// The keys "P<from>", "P<from - 1>", ... "P<to>".
std::vector<std::string> chainKeys(int from, int to) {
  // Counts down, so chainKeys(3, 2) gives "P3", "P2": the order in which a family walk adds a
  // chain, deepest first. A from below to gives an empty list.
  std::vector<std::string> keys;
  for (int i = from; i >= to; --i) keys.push_back("P" + std::to_string(i));
  return keys;
}

// Fixture for the lookups. attach() and attachChain() install a world and connect to it; fileOf()
// and keysOf() turn results into strings, with a placeholder for nothing, so that a miss compares
// like any other value.
class LookupTest : public testing::SimTest {
 protected:
  // The assertion inside returns from this helper only, so a test carries on after a failed
  // connection, with the failure recorded.
  void attach(const testing::json& w) {
    // MSProjConnect keeps a reference it already holds, so without this reset a second attach in
    // one test would stay with the previous world's application.
    gMSProjApp = nullptr;
    useWorld(w);
    StartTracer("Marlowick");
    ASSERT_TRUE(MSProjConnect());
    // Cleared last, so that the lines a test reads start after the connection.
    log().clear();
  }
  // P1 holds P2, P2 holds P3, ... up to Pn; P1 is active. Built on the application's data
  // directly: a world of many projects is slow to load.
  void attachChain(int n) {
    attach(world({project("P1", chainFile(1))}));
    sim::State& state = world_->state();
    // The chain grows from the project that attach() loaded; holder is the last link so far.
    std::shared_ptr<sim::ProjectData> holder = state.projects.front();
    for (int i = 2; i <= n; ++i) {
      auto next = state.newProject("P" + std::to_string(i), chainFile(i));
      next->summary->name = next->name;
      state.projects.push_back(next);
      // Each new project goes into the one before it and then becomes the holder, so n = 3 gives
      // P1 holding P2 and P2 holding P3. With n = 1 the loop does not run and P1 stands alone.
      state.insertProject(*holder, *next, chainFile(i));
      holder = next;
    }
  }
  static std::string fileOf(const Ref<Project>& p) { return p ? p->FullName() : "(none)"; }
  std::vector<std::string> keysOf(const std::string& id) {
    std::shared_ptr<Dictionary> family;
    // The dictionary goes in as null and the walk has to create it. The text returned below keeps
    // a walk that created none apart from one that found an empty family.
    MSProjProcessAllSubOcc(MSProjGetDocumentFromId(id), family);
    return family ? family->keys() : std::vector<std::string>{"(no dictionary)"};
  }
};

TEST_F(LookupTest, ConnectWithoutApplicationFailsWith429) {
  // SetUp left no world installed, so there is no running application to connect to.
  EXPECT_FALSE(MSProjConnect());
  EXPECT_EQ(gErrNumber, err::CannotCreateObject);
  EXPECT_EQ(gErrDescription, "ActiveX component can't create object");
  EXPECT_TRUE(gMSProjApp.isNothing());
}

TEST_F(LookupTest, ConnectHoldsTheApplicationUntilDisconnect) {
  useWorld(familyWorld());
  ASSERT_TRUE(MSProjConnect());
  // A second reference, kept to show by identity that the next connect returns the same
  // application and not a new one.
  Ref<Application> held = gMSProjApp;
  ASSERT_TRUE(gFileSystem);
  sim::install(nullptr);  // the held reference is used again, untested
  EXPECT_TRUE(MSProjConnect());
  EXPECT_TRUE(gMSProjApp.is(held));
  EXPECT_TRUE(MSProjDisConnect());
  EXPECT_TRUE(gMSProjApp.isNothing());
  // Disconnecting releases the file system object as well, which the connect had set.
  EXPECT_FALSE(gFileSystem);
}

TEST_F(LookupTest, DocumentIdsResolveAgainstTheActiveFamily) {
  attach(familyWorld());
  const struct {
    const char* id;
    const char* file;
  } cases[] = {
      {"ROOT", "/data/Master.mpp"},
      {"root", "/data/Master.mpp"},
      {" ROOT", "(none)"},  // no shortcut with blanks, and no such name
      {"MASTER-01", "/data/Master.mpp"},
      {"master-01 ", "(none)"},  // active: untrimmed
      {"sub-b", "/data/B.mpp"},
      {"  SUB-B  ", "/data/B.mpp"},  // subproject: trimmed
      {"Sub-C", "/data/C.mpp"},
      {"SUB-D", "/data/D.mpp"},
      {"OTHER", "(none)"},
      {"", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Each row judges the last information line, so lines of the previous row must not remain.
    log().clear();
    EXPECT_EQ(fileOf(MSProjGetDocumentFromId(c.id)), c.file);
    // An unknown ID is a normal outcome: it gives nothing and a trace line, but records no error.
    EXPECT_EQ(gErrNumber, 0);
    const bool missed = std::string(c.file) == "(none)";
    const std::vector<std::string> info = texts("WriteInfo");
    // Checks both directions: after a miss the message must be the last information line, after a
    // hit it must not be.
    EXPECT_EQ(
        !info.empty() && info.back() == "MSProjGetDocumentFromId : No document found from the ID",
        missed);
  }
}

TEST_F(LookupTest, FamilyIsDeepestFirstWithTrimmedKeys) {
  attach(familyWorld());
  // B's own subprojects are walked before B is added, so SUB-C precedes Sub-B. The key keeps its
  // spelling without the outer blanks, while the trace line shows it in upper case.
  EXPECT_EQ(keysOf("ROOT"), (std::vector<std::string>{"SUB-C", "Sub-B", "sub-d"}));
  EXPECT_EQ(texts("WriteInfo"),
            (std::vector<std::string>{"Get Current Document", "Adding... Key: SUB-C",
                                      "Adding... Key: SUB-B", "Adding... Key: SUB-D"}));
}

TEST_F(LookupTest, SubprojectReachedTwiceIsAddedOnce) {
  // B is listed twice under M, and C is reached both through B and directly from M; even so there
  // is one key and one "Adding" line for each.
  attach(world({project("M", "/data/M.mpp", {"/data/B.mpp", "/data/C.mpp", "/data/B.mpp"}),
                project("B", "/data/B.mpp", {"/data/C.mpp"}), project("C", "/data/C.mpp")}));
  std::shared_ptr<Dictionary> family;
  // Starts from the active project without an ID lookup, so the trace has no "Get Current
  // Document" line.
  MSProjProcessAllSubOcc(gMSProjApp->ActiveProject(), family);
  EXPECT_EQ(family->keys(), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(texts("WriteInfo"), (std::vector<std::string>{"Adding... Key: C", "Adding... Key: B"}));
}

TEST_F(LookupTest, NamesDifferingInCaseAreTwoKeysAndTheFirstIsFound) {
  attach(world({project("M", "/data/M.mpp", {"/data/X1.mpp", "/data/X2.mpp"}),
                project("Part", "/data/X1.mpp"), project("PART", "/data/X2.mpp")}));
  // The dictionary tells keys apart by case, but the ID lookup ignores it. "part" therefore fits
  // both keys, and the first one added, from X1.mpp, wins.
  EXPECT_EQ(keysOf("ROOT"), (std::vector<std::string>{"Part", "PART"}));
  EXPECT_EQ(fileOf(MSProjGetDocumentFromId("part")), "/data/X1.mpp");
}

TEST_F(LookupTest, OnlyTheActiveFamilyIsFound) {
  attach(world({project("Solo", "/data/Solo.mpp"),
                project("Other", "/data/Other.mpp", {"/data/Sub.mpp"}),
                project("Sub", "/data/Sub.mpp")}));
  EXPECT_EQ(fileOf(MSProjGetDocumentFromId("SOLO")), "/data/Solo.mpp");
  // Other and Sub are open, but Solo is active and holds neither of them.
  EXPECT_EQ(fileOf(MSProjGetDocumentFromId("Other")), "(none)");
  EXPECT_EQ(fileOf(MSProjGetDocumentFromId("Sub")), "(none)");
}

TEST_F(LookupTest, NoOpenProjectFailsEvenForRoot) {
  attach(world({}));
  EXPECT_TRUE(MSProjGetDocumentFromId("ROOT").isNothing());
  EXPECT_EQ(gErrNumber, err::ObjectNotSet);
  // MSProjGetActiveDocument logged its own failure first, then the lookup logged 91.
  std::vector<std::string> errors = texts("WriteError");
  // Two failures of two lines each, number then description, so index 2 is the number line of the
  // second.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[2], "ErrNo: 91");
}

TEST_F(LookupTest, IdIsAFilePathWhenItHoldsMppOrMpd) {
  const struct {
    const char* id;
    bool path;
  } cases[] = {{"/data/plan.mpp", true}, {"C:\\Plans\\PLAN.MPP", true},
               {"plan.Mpd", true},       {"/data/x.mpp.d/readme", true},
               {"ROOT", false},          {"plan.mp", false},
               {"mpp", false},           {"", false}};
  // The extension counts with its dot, in any case and anywhere in the text:
  // "/data/x.mpp.d/readme" is a path, while "mpp" without a dot is not.
  for (const auto& c : cases) EXPECT_EQ(IsIdFilePath(c.id), c.path) << c.id;
}

TEST_F(LookupTest, ExtensionIsTheLastThreeCharactersOrMpp) {
  const struct {
    const char* fullName;
    const char* extension;
  } cases[] = {{"/d/plan.ct1", "mpp"}, {"/d/plan.Cxx", "mpp"}, {"/d/PLAN.MPP", "MPP"},
               {"/d/plan.mpd", "mpd"}, {"/a", "/a"},           {"/d/plan.xml", "xml"}};
  // "ct1" and "Cxx" come back as "mpp"; the other rows keep their last three characters as
  // written. No dot is looked for, so the two characters of "/a" come back whole.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fullName);
    attach(world({project("P", c.fullName)}));
    EXPECT_EQ(MSProjGetExtension("ROOT"), c.extension);
    EXPECT_EQ(gErrNumber, 0);
  }
  // Runs against the world of the last row. Unlike the plain ID lookup, an unknown ID here leaves
  // an error as well as an empty result.
  EXPECT_EQ(MSProjGetExtension("NOSUCHDOC"), "");
  EXPECT_EQ(gErrNumber, err::ObjectNotSet);
}

TEST_F(LookupTest, DocFromPathIgnoresCaseButNotBlanks) {
  attach(world({project("Other", "/data/Other.mpp"), project("M", "/data/M.mpp", {"/data/B.mpp"}),
                project("B", "/data/B.mpp")}));
  const struct {
    const char* path;
    const char* file;
  } cases[] = {{"/DATA/m.MPP", "/data/M.mpp"},
               {"/data/b.mpp", "/data/B.mpp"},
               {"/data/Other.mpp", "/data/Other.mpp"},
               {"/data/M.mpp ", "(none)"},
               {"/data/none.mpp", "(none)"}};
  // Other is the active project, yet M and its subproject B are found: a path is sought among the
  // open projects, not just in the active family.
  for (const auto& c : cases) EXPECT_EQ(fileOf(MSProjGetDocFromPath(c.path)), c.file) << c.path;
  EXPECT_EQ(gErrNumber, 0);
}

TEST_F(LookupTest, FileNameTracesTheIdAndTheName) {
  attach(familyWorld());
  EXPECT_EQ(MSProjGetFileName(" sub-b"), "/data/B.mpp");
  std::vector<std::string> info = texts("WriteInfo");
  ASSERT_GE(info.size(), 2u);
  // The ID is traced as passed, so its leading blank gives two blanks after the colon. The lines
  // are counted from the end because the lookup writes its own before them.
  EXPECT_EQ(info[info.size() - 2], "ID:  sub-b");
  EXPECT_EQ(info.back(), "MSProjGetFileName: /data/B.mpp");
  EXPECT_EQ(MSProjGetFileName("nosuchdoc"), "");
  EXPECT_EQ(gErrNumber, err::ObjectNotSet);
}

TEST_F(LookupTest, ComponentNameIsTheActiveNameUnlessANumericIdIsFound) {
  testing::json w = familyWorld();
  w["projects"].push_back(project("42", "/data/N.mpp"));
  // Hangs the project "42" under Master, projects[0]; merely being open would not make it part of
  // the active family.
  w["projects"][0]["tasks"].push_back({{"name", "N"}, {"subproject", "/data/N.mpp"}});
  attach(w);
  const struct {
    const char* id;
    const char* name;
    int32_t error;
  } cases[] = {{"ROOT", "Master.mpp", 0},
               {"SUB-B", "Master.mpp", 0},
               {" 42 ", "N.mpp", 0},
               {"7", "Master.mpp", err::ObjectNotSet}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The result is a file name, "Master.mpp", not the project name "Master-01". "SUB-B" is in the
    // family but not numeric, so the active name is returned; "7" is numeric but unknown, so the
    // active name comes with an error.
    EXPECT_EQ(MSProjGetComponentName(c.id), c.name);
    EXPECT_EQ(gErrNumber, c.error);
  }
}

TEST_F(LookupTest, CurrentIdIsRootWithoutApplication) {
  EXPECT_EQ(MSProjGetCurrentID(), "ROOT");
  EXPECT_EQ(gErrNumber, 0);
}

// The walk of Pi is level i. The walk at the limit still adds a subproject holding none; one
// holding more fails there with 28, logged once by that level; the levels above add their own
// subprojects as after any failed walk, and the error stays recorded.
TEST_F(LookupTest, FamilyWalkFailsPastTheDepthLimit) {
  const int limit = kFamilyDepthLimit;
  // The chain of 1500 and the literal "P1000" below hold for this value; a changed limit should
  // fail here first.
  ASSERT_EQ(limit, 1000);
  // With 1001 projects the walk of P1000 is the last allowed and adds P1001, which holds nothing.
  // With 1002, P1001 holds P1002, so that walk fails and the keys begin at P1000. A longer chain
  // gives the same keys.
  const struct {
    int chain;
    std::vector<std::string> keys;
    int32_t error;
  } cases[] = {
      {limit + 1, chainKeys(limit + 1, 2), 0},
      {limit + 2, chainKeys(limit, 2), err::OutOfStackSpace},
      {1500, chainKeys(limit, 2), err::OutOfStackSpace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chain);
    attachChain(c.chain);
    std::shared_ptr<Dictionary> family;
    MSProjProcessAllSubOcc(gMSProjApp->ActiveProject(), family);
    EXPECT_EQ(family->keys(), c.keys);
    EXPECT_EQ(gErrNumber, c.error);
    // The same count in all three rows: no walk is entered past the limit, and a subproject
    // holding none is added without a walk of its own.
    EXPECT_EQ(texts("WriteIn").size(), static_cast<size_t>(limit));
    EXPECT_EQ(testing::traceViolation(log().entries()), "");
    const std::vector<std::string> all = lines();
    const std::vector<std::string> errors = texts("WriteError");
    if (c.error == 0) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"ErrNo: 28", "ErrMsg: Out of stack space"}));
    // Logged in the deepest walk, before its exit; P1000 is added next, by the walk of P999.
    const auto logged = std::find(all.begin(), all.end(), "WriteError\tErrNo: 28");
    ASSERT_NE(logged, all.end());
    // At the error a thousand walks have been entered and none left, which places it in the
    // deepest one.
    EXPECT_EQ(std::count(all.begin(), logged, "WriteIn\tMSProjProcessAllSubOcc"), limit);
    EXPECT_EQ(std::count(all.begin(), logged, "WriteOut\tMSProjProcessAllSubOcc"), 0);
    // Guards the indexed reads: logged[0] and logged[1] are the error pair, logged[2] the exit and
    // logged[3] the next addition.
    ASSERT_GE(all.end() - logged, 4);
    EXPECT_EQ(logged[2], "WriteOut\tMSProjProcessAllSubOcc");
    EXPECT_EQ(logged[3], "WriteInfo\tAdding... Key: P1000");
  }
}

// Past the limit a document is not found; above it, it is, but the walk's error stays recorded.
TEST_F(LookupTest, DocumentsBeyondTheDepthLimitAreNotFound) {
  attachChain(1500);
  EXPECT_EQ(fileOf(MSProjGetDocumentFromId("P1000")), chainFile(1000));
  EXPECT_EQ(gErrNumber, err::OutOfStackSpace);
  EXPECT_EQ(fileOf(MSProjGetDocumentFromId("P1001")), "(none)");
  EXPECT_EQ(gErrNumber, err::OutOfStackSpace);
  // The lookup's callers see the walk's error: the file name is not read.
  EXPECT_EQ(MSProjGetFileName("P1000"), "");
  EXPECT_EQ(gErrNumber, err::OutOfStackSpace);
  EXPECT_EQ(testing::traceViolation(log().entries()), "");
}

TEST_F(LookupTest, AChainOfFortyThousandProjectsDoesNotExhaustTheStack) {
  attachChain(40000);
  std::shared_ptr<Dictionary> family;
  MSProjProcessAllSubOcc(gMSProjApp->ActiveProject(), family);
  // The same keys as for a chain of 1500: the depth of the walk depends on the limit, not on the
  // length of the chain.
  EXPECT_EQ(family->keys(), chainKeys(kFamilyDepthLimit, 2));
  EXPECT_EQ(gErrNumber, err::OutOfStackSpace);
  EXPECT_TRUE(MSProjGetDocumentFromId("P40000").isNothing());
}

}  // namespace
}  // namespace marlowick
