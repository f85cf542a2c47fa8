// Saving a document file: the new content in whole or the old one left as it was, whatever stops
// the save; errors naming the file and the system's reason.
#include "sim/formats/document_file.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/automation_error.hpp"

namespace marlowick::sim {
namespace {

namespace fs = std::filesystem;

// Exercises writeFileAtomically on a target that already has content, and then looks at the
// target's bytes and at what else lies in the directory. The fixture gives each test its own
// directory with the old file in place and removes it afterwards. Saves are broken off through the
// progress callback, by a signal or an exception, or by a producer that throws between pieces. The
// last test covers the error texts, those of readDocumentFile included.
class DocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process ID and test name together keep tests that run in parallel out of each other's
    // directory.
    dir = fs::temp_directory_path() /
          ("document_file_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    target = dir / "plan.xml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the test body runs.
    std::ofstream(target, std::ios::binary) << kOld;
  }
  void TearDown() override {
    // The error_code overload does not throw on a filesystem error, so a failed cleanup does not
    // fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  std::string contentOf(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, so a vanished target still differs from
    // kOld.
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The files beside the target that a save left.
  std::vector<fs::path> others() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path() != target) found.push_back(entry.path());
    }
    return found;
  }

  static constexpr const char* kOld = "<Project>the old file, byte for byte</Project>\n";
  fs::path dir;
  fs::path target;
  // Deliberately no multiple of the chunk size: three whole chunks leave 17 bytes over.
  const std::string text = std::string(3 * kWriteChunk + 17, 'x');
};

TEST_F(DocumentFileTest, ASaveKilledWhileWritingLeavesTheOldFile) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL cannot be caught, so no destructor or handler in the child gets to clean up. Should
    // the save return without calling back, the child exits normally and the WIFSIGNALED check
    // fails.
    writeFileAtomically(target.string(), text, [](size_t) { ::raise(SIGKILL); });
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(contentOf(target), kOld);
  // It died in the middle: the temporary file beside the target holds the first chunk only.
  auto left = others();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(fs::file_size(left[0]), kWriteChunk);
  EXPECT_TRUE(left[0].filename().string().starts_with("plan.xml.~"));
}

TEST_F(DocumentFileTest, ASaveFailingAfterAPartialWriteLeavesTheOldFileAndNoOther) {
  EXPECT_THROW(writeFileAtomically(target.string(), text,
                                   [](size_t written) {
                                     // The count is a running total: the call at exactly
                                     // kWriteChunk lets the save go on, and a later one throws.
                                     if (written > kWriteChunk) {
                                       throw std::runtime_error("disk full");
                                     }
                                   }),
               std::runtime_error);
  EXPECT_EQ(contentOf(target), kOld);
  EXPECT_TRUE(others().empty());
}

TEST_F(DocumentFileTest, ACompletedSaveReplacesTheFileAndKeepsItsPermissions) {
  // Mode 0640 differs from the 0600 or 0644 a new file commonly gets, so permissions that were not
  // carried over would show.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  writeFileAtomically(target.string(), text);
  EXPECT_EQ(contentOf(target), text);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(others().empty());
}

// A text made piece by piece (a large document's) is written as it comes, with the same rules.
TEST_F(DocumentFileTest, AProducedTextReplacesTheFileOrLeavesTheOldOneWhole) {
  auto pieces = [&](bool failing) {
    // failing is captured by value because the returned lambda outlives this call's parameter.
    return [&, failing](const std::function<void(std::string_view)>& put) {
      for (size_t at = 0; at < text.size(); at += kWriteChunk / 3) {
        put(std::string_view(text).substr(at, kWriteChunk / 3));
        // Throws only once more than a chunk has been handed over. With a chunk of 300 the pieces
        // start at 0, 100, 200, 300 and 400, and the one at 400 is the first to throw.
        if (failing && at > kWriteChunk) throw std::runtime_error("cannot format");
      }
    };
  };
  EXPECT_THROW(writeFileAtomically(target.string(), pieces(true)), std::runtime_error);
  EXPECT_EQ(contentOf(target), kOld);
  EXPECT_TRUE(others().empty());
  writeFileAtomically(target.string(), pieces(false));
  EXPECT_EQ(contentOf(target), text);
  EXPECT_TRUE(others().empty());
}

TEST_F(DocumentFileTest, ErrorsNameTheFileAndTheReason) {
  fs::create_directories(dir / "folder.xml");
  fs::path readOnly = dir / "read-only.xml";
  std::ofstream(readOnly) << kOld;
  fs::permissions(readOnly, fs::perms::owner_read);
  struct Case {
    fs::path path;
    std::string reason;
  };
  // The reasons are the system's texts for ENOENT, EACCES and EISDIR.
  const Case cases[] = {
      {dir / "no" / "such" / "dir.xml", "No such file or directory"},
      {readOnly, "Permission denied"},
      {dir / "folder.xml", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    try {
      // A save that wrongly succeeds falls through to ADD_FAILURE, as without it the case would
      // pass unchecked.
      writeFileAtomically(c.path.string(), "new");
      ADD_FAILURE() << "written";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_EQ(e.description(), "cannot write " + c.path.string() + ": " + c.reason);
    }
  }
  EXPECT_EQ(contentOf(readOnly), kOld);
  fs::permissions(readOnly, fs::perms::owner_all);
  try {
    readDocumentFile((dir / "missing.xml").string());
    ADD_FAILURE() << "read";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.description(),
              "cannot open " + (dir / "missing.xml").string() + ": No such file or directory");
  }
  // others() leaves out plan.xml, so a third entry would be a temporary file from a refused save.
  EXPECT_EQ(others().size(), 2u);  // the folder and the read-only file only
}

}  // namespace
}  // namespace marlowick::sim
