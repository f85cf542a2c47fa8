// Saving a document under a new path: the document ID stays, a subproject's master is re-pointed,
// and a file already at the new path is replaced but never lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "integration/integration_fixture.hpp"
#include "sim/model/state.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::json;
using testing::project;
using testing::world;
using Lines = std::vector<std::string>;

class SaveAsTest : public testing::IntegrationTest {
 protected:
  std::string path(const std::string& name) { return (dir() / name).string(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  Lines files() {
    Lines out;
    for (const auto& e : fs::directory_iterator(dir())) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Master (active, on disk in the test's folder) holds Sub through its task "Sub work".
  void openMaster(const std::string& masterFile = "master.xml") {
    json master = project("MASTER", masterFile.empty() ? "" : path(masterFile));
    master["tasks"] = {{{"name", "Sub work"}, {"subproject", path("sub.xml")}}};
    json sub = testing::insertedProject("SUB", path("sub.xml"));
    useWorld(world({master, sub}));
    freshObject();
  }
  sim::ProjectData& master() { return *world_->state().active; }
  sim::ProjectData& sub() { return *master().tasks.front()->inserted; }
};

TEST_F(SaveAsTest, TheDocumentKeepsItsIdUnderTheNewName) {
  openMaster();
  call("SaveAs", {"ROOT", path("renamed.xml")});
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(files(), (Lines{"renamed.xml"}));
  EXPECT_EQ(master().fullName, path("renamed.xml"));
  EXPECT_EQ(master().summary->name, "MASTER");
  EXPECT_EQ(master().tasks.front()->subproject, path("sub.xml"));  // no entry of its own touched
  EXPECT_EQ(world_->calls("FileSystemObject.MoveFile"), 0);
  const Lines info = texts("WriteInfo");
  EXPECT_NE(std::find(info.begin(), info.end(), "Save As Document: " + path("master.xml")),
            info.end());
}

// The master's entry follows the subproject to its new file, and the master's task standing for
// it keeps its name.
TEST_F(SaveAsTest, ASubprojectRepointsItsMaster) {
  openMaster();
  call("SaveAs", {"sub", path("sub2.xml")});
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(master().tasks.front()->subproject, path("sub2.xml"));
  EXPECT_EQ(master().tasks.front()->name, "Sub work");
  EXPECT_EQ(sub().fullName, path("sub2.xml"));
  EXPECT_EQ(sub().summary->name, "SUB");
  EXPECT_EQ(world_->state().windows().size(), 1u);  // the subproject's window is closed again
  EXPECT_EQ(master().summary->name, "MASTER");
  EXPECT_EQ(call("GetFileName", {"SUB"}), Variant(path("sub2.xml")));
}

TEST_F(SaveAsTest, AFileAtTheNewPathIsReplacedWithNothingLeftBeside) {
  for (const char* masterFile : {"master.xml", ""}) {  // saved before, and never saved
    SCOPED_TRACE(masterFile);
    object_.reset();
    fs::remove_all(dir());
    fs::create_directories(dir());
    openMaster(masterFile);
    write("other.xml", "the user's file");
    call("SaveAs", {"ROOT", path("other.xml")});
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    EXPECT_EQ(files(), (Lines{"other.xml"}));  // no backup, no copy set aside
    EXPECT_NE(read("other.xml"), "the user's file");
    // Copied, not moved: the user's file never leaves its path before the save replaces it.
    EXPECT_EQ(world_->calls("FileSystemObject.CopyFile"), 1);
    EXPECT_EQ(world_->calls("FileSystemObject.MoveFile"), 0);
  }
}

// The same path in another letter case is the document's own file: nothing is set aside.
TEST_F(SaveAsTest, TheOwnPathInAnotherLetterCaseSetsNothingAside) {
  openMaster();
  write("master.xml", "before");
  call("SaveAs", {"ROOT", path("MASTER.xml")});
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(world_->calls("FileSystemObject.FileExists"), 0);
  EXPECT_EQ(world_->calls("FileSystemObject.MoveFile"), 0);
}

// When the save fails, the file at the new path is exactly as it was, wherever the failure.
TEST_F(SaveAsTest, AFailedSaveLeavesTheFileAtTheNewPathAsItWas) {
  const std::string before = std::string("the user's file\r\n\0with a NUL", 28);
  for (const char* failing : {"Project.SaveAs", "FileSystemObject.CopyFile",
                              "FileSystemObject.GetTempName", "FileSystemObject.GetAttributes"}) {
    SCOPED_TRACE(failing);
    object_.reset();
    fs::remove_all(dir());
    fs::create_directories(dir());
    openMaster();
    write("other.xml", before);
    world_->failCall(failing, 1, 1004, "Simulated failure");
    call("SaveAs", {"ROOT", path("other.xml")});
    EXPECT_EQ(errorNumber(), 1004);
    EXPECT_EQ(read("other.xml"), before);
    EXPECT_EQ(files(), (Lines{"other.xml"}));
    EXPECT_EQ(master().fullName, path("master.xml"));
  }
}

// As deleting it without force would, a read-only file refuses to be replaced.
TEST_F(SaveAsTest, AReadOnlyFileAtTheNewPathIsRefused) {
  openMaster();
  write("other.xml", "kept");
  fs::permissions(path("other.xml"), fs::perms::owner_read);
  call("SaveAs", {"ROOT", path("other.xml")});
  EXPECT_EQ(errorNumber(), err::PermissionDenied);
  EXPECT_EQ(read("other.xml"), "kept");
  EXPECT_EQ(world_->calls("Project.SaveAs"), 0);
}

TEST_F(SaveAsTest, TheSaveAsAttributeSavesAsTheOperationDoes) {
  openMaster();
  call("SetAttribute",
       {"DOCUMENTsub", "saveas", Variant(int32_t{-1}), Variant(int32_t{0}), path("sub3.xml")});
  EXPECT_EQ(texts("WriteOut").back(), "Integration.CADintegr2_SetAttribute : sub, name:saveas");
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(master().tasks.front()->subproject, path("sub3.xml"));
}

TEST_F(SaveAsTest, ADocumentNotFoundSavesNothing) {
  openMaster();
  call("SaveAs", {"NOSUCH", path("x.xml")});
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace marlowick
