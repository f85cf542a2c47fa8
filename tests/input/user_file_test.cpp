// Reading the files users name: bounded, and refused with the file and the reason.
#include "input/user_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace marlowick::input {
namespace {

namespace fs = std::filesystem;

class UserFile : public ::testing::Test {
 protected:
  UserFile() : dir_(fs::temp_directory_path() / ("user_file_test_" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
  }
  ~UserFile() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The message readUserFile refuses the file with ("" when it reads it).
  static std::string refusal(const std::string& path, size_t limit = kMaxUserFileBytes) {
    try {
      readUserFile(path, limit);
      return "";
    } catch (const UserFileError& e) {
      return e.what();
    }
  }

  fs::path dir_;
};

TEST_F(UserFile, ReadsTheWholeFileAcrossChunks) {
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += std::to_string(i) + ",";
  EXPECT_EQ(readUserFile(write("long.json", text)), text);
  EXPECT_EQ(readUserFile(write("empty.json", "")), "");
}

TEST_F(UserFile, NamesTheFileAndTheReason) {
  const std::string missing = (dir_ / "missing.json").string();
  const std::string inner = write("inner.json", "{}");
  const std::string cases[][2] = {
      {missing, "cannot open " + missing + ": No such file or directory"},
      {dir_.string(), "cannot open " + dir_.string() + ": Is a directory"},
      {inner + "/x.json", "cannot open " + inner + "/x.json: Not a directory"},
      {"/dev/zero", "cannot read /dev/zero: it holds NUL bytes, so it is no text file"},
      {write("nul.xml", std::string("<Project>\0</Project>", 20)),
       "cannot read " + (dir_ / "nul.xml").string() +
           ": it holds NUL bytes, so it is no text file"},
      // Past the first piece the file is read in, and in its last byte.
      {write("late-nul.xml", std::string(100000, ' ') + '\0' + std::string(100000, ' ')),
       "cannot read " + (dir_ / "late-nul.xml").string() +
           ": it holds NUL bytes, so it is no text file"},
      {write("last-nul.xml", std::string(131072, ' ') + '\0'),
       "cannot read " + (dir_ / "last-nul.xml").string() +
           ": it holds NUL bytes, so it is no text file"},
  };
  for (const auto& [path, message] : cases) EXPECT_EQ(refusal(path), message);
}

// A regular file is measured before it is read: a sparse file of 257 MiB costs nothing.
TEST_F(UserFile, RefusesARegularFileBeyondTheLimitUnread) {
  const std::string huge = write("huge.json", "");
  fs::resize_file(huge, kMaxUserFileBytes + 1);
  EXPECT_EQ(refusal(huge), "cannot read " + huge + ": it is larger than 256 MiB");
  const std::string ten = write("ten.json", "0123456789");
  EXPECT_EQ(refusal(ten, 10), "");
  EXPECT_EQ(refusal(ten, 9), "cannot read " + ten + ": it is larger than 9 bytes");
}

// A pipe has no size to measure; it is read up to the limit.
TEST_F(UserFile, RefusesAPipeBeyondTheLimit) {
  struct Case {
    size_t bytes, limit;
    bool read;
  };
  const Case cases[] = {
      {100, 100, true}, {101, 100, false}, {70000, 70000, true}, {70000, 69999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes, limit " + std::to_string(c.limit));
    const std::string pipe = (dir_ / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << std::string(c.bytes, 'a'); });
    const std::string message = refusal(pipe, c.limit);
    writer.join();
    fs::remove(pipe);
    EXPECT_EQ(message, c.read ? ""
                              : "cannot read " + pipe + ": it is larger than " +
                                    std::to_string(c.limit) + " bytes");
  }
}

}  // namespace
}  // namespace marlowick::input
