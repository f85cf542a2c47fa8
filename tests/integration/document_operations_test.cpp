// The document commands that describe a document or change its file attributes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "integration/integration_fixture.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::project;
using testing::world;
using Lines = std::vector<std::string>;

constexpr fs::perms kWritable = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kReadOnly = fs::perms::owner_read;

class DocumentOperationsTest : public testing::IntegrationTest {
 protected:
  // A project file on disk, active in a running application; subproject "SUB" is in its family.
  std::string openPlan(const std::string& name, fs::perms perms = kWritable) {
    const std::string path = (dir() / name).string();
    std::ofstream(path) << "plan";
    fs::permissions(path, perms);
    useWorld(
        world({project("MASTER", path, {"/data/Sub.mpp"}), project(" Sub ", "/data/Sub.mpp")}));
    freshObject();
    return path;
  }
  static fs::perms perms(const std::string& path) { return fs::status(path).permissions(); }
  Lines readOnlyLines() {
    Lines found;
    for (const std::string& t : texts("WriteInfo")) {
      if (t.rfind("ReadOnly = ", 0) == 0) found.push_back(t);
    }
    return found;
  }
};

// Only exactly True (-1) makes the file read-only, though any non-zero flag traces as True;
// hidden files (a leading dot) keep their name.
TEST_F(DocumentOperationsTest, SetReadOnlyReplacesTheAttributeSet) {
  const struct {
    Variant flag;  // as the host passes it
    fs::perms before;
    const char* word;
    fs::perms after;
  } cases[] = {
      {Variant(true), kWritable, "True", kReadOnly},
      {Variant::integer(-1), kWritable, "True", kReadOnly},
      {Variant(int32_t{1}), kReadOnly, "True", kWritable},
      {Variant(false), kReadOnly, "False", kWritable},
      {Variant("True"), kWritable, "True", kReadOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    object_.reset();
    const std::string path = openPlan(".hidden.mpp", c.before);
    call("SetReadOnly", {"root", c.flag});
    EXPECT_EQ(errorNumber(), 0);
    EXPECT_EQ(perms(path), c.after);
    EXPECT_EQ(readOnlyLines(), Lines{std::string("ReadOnly = ") + c.word + " For file: " + path});
  }
}

TEST_F(DocumentOperationsTest, SetReadOnlyFindsSubprojectsAndIgnoresMisses) {
  openPlan("plan.mpp");
  object().CADintegr2_SetReadOnly("NOSUCHDOC", VbTrue);
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_TRUE(readOnlyLines().empty());
  EXPECT_EQ(perms((dir() / "plan.mpp").string()), kWritable);

  // The subproject's file does not exist: the change fails after the trace line.
  log().clear();
  object().CADintegr2_SetReadOnly("sub", VbTrue);
  EXPECT_EQ(readOnlyLines(), Lines{"ReadOnly = True For file: /data/Sub.mpp"});
  EXPECT_EQ(texts("WriteError").size(), 2u);  // logged once, by the operation
  EXPECT_EQ(errorNumber(), err::FileNotFound);
}

TEST_F(DocumentOperationsTest, SetReadOnlyWithNoProjectOpenKeepsTheLookupError) {
  useWorld(world({}));
  freshObject();
  object().CADintegr2_SetReadOnly("ROOT", VbTrue);
  // MSProjGetActiveDocument and MSProjGetDocumentFromId logged; the operation did not again.
  EXPECT_EQ(texts("WriteError").size(), 4u);
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
}

TEST_F(DocumentOperationsTest, DescribingOperationsDoNoDocumentWork) {
  const std::string path = openPlan("plan.mpp", kReadOnly);
  EXPECT_FALSE(object().CADintegr2_GetReadOnly("ROOT"));
  object().CADintegr2_SetFileName("ROOT", (dir() / "renamed.mpp").string());
  object().CADintegr2_SaveImage("ROOT", (dir() / "image.png").string(), 0, 100, 100);
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
  EXPECT_EQ(texts("BeginTiming"), Lines{"Save Image"});  // SaveImage attached, the others not
}

TEST_F(DocumentOperationsTest, CurrentIdIsRootEvenWithNoDocumentOpen) {
  useWorld(world({}));
  freshObject();
  EXPECT_EQ(object().CADintegr2_GetCurrentID(), "ROOT");
  EXPECT_EQ(errorNumber(), 0);
}

TEST_F(DocumentOperationsTest, UnframedOperationsLeaveThePreviousError) {
  freshObject();
  object().CADintegr2_GetFileName("ROOT");  // no application: 429
  log().clear();
  EXPECT_FALSE(object().CADintegr2_IsFileLoaded("/data/M.mpp"));
  EXPECT_EQ(object().CADintegr2_GetFileExtension("ROOT"), "");
  EXPECT_TRUE(object().CADintegr2_Execute("RUN", Variant(1)).isEmpty());
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(errorNumber(), err::CannotCreateObject);
}

}  // namespace
}  // namespace marlowick
