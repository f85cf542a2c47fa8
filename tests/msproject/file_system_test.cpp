// The file system object over POSIX permissions (the mapping docs/operations.md gives).
#include "msproject/file_system.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "common/error_number.hpp"
#include "sim/model/world.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder and a file system object. file() creates a file with
// exact permissions and perms() reads them back through the standard library, so results are not
// checked with the object under test alone.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test programs running at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("marlowick_fs_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
      // Adds the owner's rights and leaves the other bits alone. A failure goes into ec and does
      // not throw out of the teardown.
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name,
                   fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    fs::path p = dir_ / name;
    // The temporary stream closes at the end of this statement, so the content is written before
    // the permissions can forbid it. If an earlier row left the same name read-only, the open may
    // fail quietly; the file then keeps its earlier "x".
    std::ofstream(p) << "x";
    // Replaces the whole set of permission bits, so the process's umask does not affect what the
    // tests compare.
    fs::permissions(p, perms);
    return p.string();
  }
  static fs::perms perms(const std::string& path) { return fs::status(path).permissions(); }

  fs::path dir_;
  // Created with the fixture, before a test body can install a world; tests that need the object
  // of an installed world ask for a new one.
  std::shared_ptr<FileSystem> fso_ = createFileSystemObject();
};

TEST_F(FileSystemTest, AttributeSetsMapOntoWritePermissions) {
  using P = fs::perms;
  // Has a write bit for owner, group and others, so read-only must clear all three. Others had
  // nothing but write, which is why the expected set keeps only the two read bits.
  const P rw = P::owner_read | P::owner_write | P::group_read | P::group_write | P::others_write;
  struct Case {
    // Only the read-only bit has an effect: fsReadOnly | fsHidden | fsArchive reads back as
    // fsReadOnly, and fsHidden | fsSystem leaves the permissions alone and reads back as fsNormal.
    int32_t set;
    P expected;
    int32_t reported;
  } cases[] = {
      {fsReadOnly, P::owner_read | P::group_read, fsReadOnly},
      {fsReadOnly | fsHidden | fsArchive, P::owner_read | P::group_read, fsReadOnly},
      {fsNormal, rw, fsNormal},
      {fsHidden | fsSystem, rw, fsNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    std::string path = file(".plan.mpp", rw);
    fso_->SetAttributes(path, c.set);
    EXPECT_EQ(perms(path), c.expected);
    EXPECT_EQ(fso_->GetAttributes(path), c.reported);
    EXPECT_TRUE(fso_->FileExists(path));  // the hidden name is kept
  }
}

TEST_F(FileSystemTest, NormalGivesTheOwnerWriteAccessBack) {
  std::string path = file("plan.mpp", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(fso_->GetAttributes(path), fsReadOnly);
  fso_->SetAttributes(path, fsNormal);
  // Only the owner regains write access; the group stays at read.
  EXPECT_EQ(perms(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileSystemTest, MissingFilesAndReadOnlyDeletionRaise) {
  const std::string missing = (dir_ / "missing.mpp").string();
  // Returns the number of the AutomationError, or 0 if the call succeeds. Any other exception
  // passes through and fails the test.
  auto number = [](auto&& call) {
    try {
      call();
    } catch (const AutomationError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_FALSE(fso_->FileExists(missing));
  EXPECT_FALSE(fso_->FileExists(dir_.string()));  // a folder is no file
  EXPECT_EQ(number([&] { fso_->GetAttributes(missing); }), err::FileNotFound);
  EXPECT_EQ(number([&] { fso_->SetAttributes(missing, fsReadOnly); }), err::FileNotFound);
  // The force flag overrides write protection, not a missing file.
  EXPECT_EQ(number([&] { fso_->DeleteFile(missing, true); }), err::FileNotFound);

  std::string locked = file("locked.mpp", fs::perms::owner_read);
  // POSIX itself lets the owner of a folder remove a read-only file in it, so this refusal has to
  // come from the object's own check.
  EXPECT_EQ(number([&] { fso_->DeleteFile(locked, false); }), err::PermissionDenied);
  EXPECT_TRUE(fso_->FileExists(locked));
  fso_->DeleteFile(locked, true);
  EXPECT_FALSE(fso_->FileExists(locked));
}

// A copy is the save-as's way of keeping a file while the save replaces it: it never replaces a
// file itself, and leaves the source as it was.
TEST_F(FileSystemTest, ACopyIsWholeAndNeverReplacesAFile) {
  const std::string source = file("plan.mpp");
  const std::string copy = (dir_ / "rad00001.tmp").string();
  fso_->CopyFile(source, copy);
  EXPECT_TRUE(fso_->FileExists(source));
  std::ifstream in(copy);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");

  const std::string taken = file("taken.mpp");
  EXPECT_EQ(test::errorNumberOf([&] { fso_->CopyFile(source, taken); }), err::FileAlreadyExists);
  EXPECT_EQ(test::errorNumberOf([&] { fso_->CopyFile((dir_ / "none.mpp").string(), copy + "2"); }),
            err::FileNotFound);
  // The copy already exists by now. A path cut at the NUL would therefore raise FileAlreadyExists,
  // and FileNotFound shows that the whole name was judged.
  EXPECT_EQ(test::errorNumberOf([&] { fso_->CopyFile(source, copy + std::string(1, '\0')); }),
            err::FileNotFound);
  EXPECT_FALSE(fs::exists(copy + "2"));
}

// The operating system reads a path only up to a NUL: "a.mpp\0/../b.mpp" would reach a.mpp.
TEST_F(FileSystemTest, APathHoldingNulNamesNoFileAndTouchesNone) {
  using P = fs::perms;
  // The starting permissions are the opposite of what each SetAttributes row would set, so a call
  // that reached a file would show as a change.
  const struct {
    const char* member;
    std::function<void(FileSystem&, const std::string&)> call;
    P before;
  } cases[] = {
      {"SetAttributes read-only", [](FileSystem& f, auto& p) { f.SetAttributes(p, fsReadOnly); },
       P::owner_read | P::owner_write},
      {"SetAttributes normal", [](FileSystem& f, auto& p) { f.SetAttributes(p, fsNormal); },
       P::owner_read},
      {"GetAttributes", [](FileSystem& f, auto& p) { f.GetAttributes(p); }, P::owner_read},
      {"DeleteFile", [](FileSystem& f, auto& p) { f.DeleteFile(p, true); }, P::owner_read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    const std::string real = file("a.mpp", c.before);
    const std::string other = file("b.mpp", c.before);
    // The NUL is added as a one-character string because a "\0" literal would end at once and add
    // nothing. Cut at the NUL the path means a.mpp, and with ".." resolved as text it means b.mpp,
    // so both files are checked.
    const std::string path = real + std::string(1, '\0') + "/../b.mpp";
    EXPECT_FALSE(fso_->FileExists(path));
    EXPECT_EQ(test::errorNumberOf([&] { c.call(*fso_, path); }), err::FileNotFound);
    for (const std::string& untouched : {real, other}) {
      EXPECT_TRUE(fs::exists(untouched)) << untouched;
      EXPECT_EQ(perms(untouched), c.before) << untouched;
    }
  }
}

// The object the component gets comes from the installed platform: the local one without a
// world; with one, every call is counted under its member and can be failed like any other.
class PlatformFileSystemTest : public FileSystemTest {
 protected:
  void TearDown() override {
    // Must come out before the next fixture is built, since its fso_ is created from whatever
    // platform is installed then.
    sim::install(nullptr);
    FileSystemTest::TearDown();
  }
};

TEST_F(PlatformFileSystemTest, WithoutAWorldTheObjectIsTheLocalOne) {
  sim::install(nullptr);
  const std::string path = file("plan.mpp");
  createFileSystemObject()->SetAttributes(path, fsReadOnly);
  EXPECT_EQ(perms(path), fs::perms::owner_read);
}

TEST_F(PlatformFileSystemTest, TheWorldCountsEveryMemberAndFailsTheArmedCall) {
  using P = fs::perms;
  const struct {
    const char* member;
    std::function<void(FileSystem&, const std::string&)> call;
  } cases[] = {
      {"FileSystemObject.FileExists", [](FileSystem& f, auto& p) { f.FileExists(p); }},
      {"FileSystemObject.DeleteFile", [](FileSystem& f, auto& p) { f.DeleteFile(p, true); }},
      {"FileSystemObject.GetAttributes", [](FileSystem& f, auto& p) { f.GetAttributes(p); }},
      {"FileSystemObject.SetAttributes",
       [](FileSystem& f, auto& p) { f.SetAttributes(p, fsReadOnly); }},
      {"FileSystemObject.CopyFile",
       [](FileSystem& f, auto& p) {
         // CopyFile refuses an existing target, and the first pass of the outer loop leaves one
         // behind. Removing it directly, not through the object, keeps it out of the call counts.
         fs::remove(p + ".copy");
         f.CopyFile(p, p + ".copy");
       }},
  };
  for (bool running : {true, false}) {
    // An empty project list stands for a running application with nothing open, null for none
    // running; the file system object must be counted in both.
    std::shared_ptr<sim::World> world = sim::World::load(
        running ? nlohmann::json{{"projects", nlohmann::json::array()}} : nlohmann::json(nullptr));
    sim::install(world);
    // Requested after the install, because the installed platform decides which object is
    // returned.
    std::shared_ptr<FileSystem> fso = createFileSystemObject();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.member) + (running ? "" : ", no application running"));
      // Made anew for each row, since the DeleteFile row removes the file and the SetAttributes
      // row leaves it read-only.
      const std::string path = file("plan.mpp", P::owner_read | P::owner_write);
      world->resetCounts();
      // Arms the first call after the reset with error 70; the second call below goes through.
      world->failCall(c.member, 1, 70, "Denied by the test");
      EXPECT_EQ(test::errorNumberOf([&] { c.call(*fso, path); }), 70);
      EXPECT_EQ(perms(path), P::owner_read | P::owner_write);  // the failing call ran nothing
      EXPECT_EQ(test::errorNumberOf([&] { c.call(*fso, path); }), 0);
      EXPECT_EQ(world->calls(c.member), 2);
      // The failed call counts too, and the total equals the member's own count, so no other
      // counted member ran underneath.
      EXPECT_EQ(world->totalCalls(), 2);
    }
  }
}

}  // namespace
}  // namespace marlowick
