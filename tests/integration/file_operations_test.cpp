// The document commands that open, save and close files, and the generic questions.
#include <gtest/gtest.h>

#include <filesystem>

#include "integration/integration_fixture.hpp"
#include "sim/model/state.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::json;
using testing::project;
using testing::world;
using Lines = std::vector<std::string>;

class FileOperationsTest : public testing::IntegrationTest {
 protected:
  std::string path(const std::string& name) { return (dir() / name).string(); }

  // Plan (active) and Other open, their files in the test's folder; Plan holds Sub, which has
  // no window of its own.
  void openTwo() {
    json sub = testing::insertedProject("SUB", path("sub.xml"));
    useWorld(world({project("PLAN", path("plan.xml"), {path("sub.xml")}),
                    project("OTHER", path("other.xml")), sub}));
    freshObject();
  }
  std::string activeSummary() { return world_->state().active->summary->name; }
  std::vector<std::string> openSummaries() {
    std::vector<std::string> out;
    for (const auto& p : world_->state().windows()) out.push_back(p->summary->name);
    return out;
  }
  Lines infoLines() { return texts("WriteInfo"); }
};

TEST_F(FileOperationsTest, SaveWritesTheDocumentUnderItsOwnName) {
  openTwo();
  call("Save", {"sub"});
  const Lines info = infoLines();
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_TRUE(fs::exists(path("sub.xml")));
  EXPECT_FALSE(fs::exists(path("plan.xml")));
  EXPECT_EQ(world_->calls("Project.SaveAs"), 1);
  EXPECT_EQ(info.back(), "Save Document: " + path("sub.xml"));
}

TEST_F(FileOperationsTest, SaveOfADocumentNotFoundFailsOnTheMissingProject) {
  openTwo();
  call("Save", {"NOSUCH"});
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  EXPECT_EQ(world_->calls("Project.SaveAs"), 0);
  EXPECT_EQ(texts("WriteError").size(), 4u);  // the routine's pair, then the operation's
}

// Every open is made the same way; a file already open is only activated.
TEST_F(FileOperationsTest, OpenReadsTheFileAndMakesItActiveWhateverTheMode) {
  openTwo();
  call("Close", {path("other.xml")});  // saved on its way out
  ASSERT_EQ(openSummaries(), (Lines{"PLAN"}));
  ASSERT_TRUE(fs::exists(path("other.xml")));
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    world_->state().visible = false;
    call("Open", {path("other.xml"), Variant(mode)});
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    EXPECT_EQ(activeSummary(), "OTHER");
    EXPECT_TRUE(world_->state().visible);
    EXPECT_EQ(openSummaries(), (Lines{"PLAN", "OTHER"}));
  }
}

TEST_F(FileOperationsTest, OpenOfAMissingFileIsRecorded) {
  openTwo();
  call("Open", {path("missing.xml"), Variant(int32_t{0})});
  EXPECT_NE(errorNumber(), 0);
  EXPECT_EQ(activeSummary(), "PLAN");
  EXPECT_EQ(world_->calls("Application.SetVisible"), 0);
}

TEST_F(FileOperationsTest, CloseOfAnInactiveProjectLeavesTheActiveOneActive) {
  openTwo();
  call("Close", {path("other.xml")});
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(openSummaries(), (Lines{"PLAN"}));
  EXPECT_EQ(activeSummary(), "PLAN");
  EXPECT_TRUE(fs::exists(path("other.xml")));  // saved on its way out

  call("Close", {path("plan.xml")});
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_TRUE(openSummaries().empty());
}

// The full file name is compared exactly: another letter case closes nothing. The trace is the
// frame's, with the routine's failure logged by the routine and again by the operation.
TEST_F(FileOperationsTest, CloseOfANameNoProjectHasFailsAfterItsLine) {
  openTwo();
  const std::string name = path("OTHER.XML");
  call("Close", {name});
  const Lines trace = lines();
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  EXPECT_EQ(openSummaries(), (Lines{"PLAN", "OTHER"}));
  const std::string no = std::to_string(err::ObjectNotSet);
  const std::string msg = standardErrorText(err::ObjectNotSet).data();
  EXPECT_EQ(trace, (Lines{
                       "WriteIn\tIntegration.CADintegr2_Close",
                       "BeginTiming\tClose",
                       "WriteIn\tMSProjConnect",
                       "WriteOut\tMSProjConnect",
                       "WriteIn\tMSProjCloseDocument",
                       "WriteIn\tMSProjGetActiveDocument",
                       "WriteInfo\tGet Current Document",
                       "WriteOut\tMSProjGetActiveDocument",
                       "WriteInfo\tClosing File: " + name,
                       "WriteError\tErrNo: " + no,
                       "WriteError\tErrMsg: " + msg,
                       "WriteOut\tMSProjCloseDocument",
                       "WriteError\tErrNo: " + no,
                       "WriteError\tErrMsg: " + msg,
                       "EndTiming\tClose",
                       "WriteOut\tIntegration.CADintegr2_Close",
                   }));
}

TEST_F(FileOperationsTest, CloseWithNoProjectOpenFailsAtTheActiveProject) {
  useWorld(world({}));
  freshObject();
  call("Close", {"/x.mpp"});
  EXPECT_NE(errorNumber(), 0);
  EXPECT_TRUE(texts("WriteInfo").empty());
}

// The plot always goes from the active project, whatever objid names.
TEST_F(FileOperationsTest, SavePlotFileSavesTheActiveProjectUnderTheTarget) {
  openTwo();
  call("SavePlotFile",
       {"SUB", path("plot.xml"), "PDF", Variant(int32_t{1}), Variant(int32_t{2}), Variant(0.5)});
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_TRUE(fs::exists(path("plot.xml")));
  EXPECT_EQ(world_->state().active->fullName, path("plot.xml"));
  EXPECT_EQ(texts("BeginTiming"), Lines{"Save PlotFile"});
}

TEST_F(FileOperationsTest, GenericQuestionsNameNoDocument) {
  openTwo();
  const struct {
    const char* id;
    const char* answer;
  } cases[] = {
      {"exte", "xml"},  // the active project's, not a document named "exte"
      {"REDRAW", "True"}, {"redraw", "True"}, {" REDRAW", ""}, {"SUB", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(call("GetGeneric", {c.id, Variant(int32_t{7})}), Variant(c.answer));
    EXPECT_EQ(errorNumber(), 0);
  }
}

TEST_F(FileOperationsTest, WithNoApplicationNothingRuns) {
  freshObject();
  for (const char* op : {"Save", "Close"}) {
    call(op, {"ROOT"});
    EXPECT_EQ(errorNumber(), err::CannotCreateObject);
  }
  EXPECT_EQ(call("GetGeneric", {"REDRAW", Variant(int32_t{0})}), Variant(""));
  EXPECT_EQ(errorNumber(), err::CannotCreateObject);
}

}  // namespace
}  // namespace marlowick
