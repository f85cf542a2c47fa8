// The memory disk answers every step as the local disk does, and leaves the files on the disk as
// they were.
#include "sim/model/disk.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "common/automation_error.hpp"
#include "input/user_file.hpp"

namespace marlowick::sim {
namespace {

namespace fs = std::filesystem;

// Runs one list of file operations twice, against the memory disk in one temporary folder and
// against the local disk in another, and compares the text each step gives. Both folders start
// with the same a.xml, and steps refer to files through the folder they are handed, so one step
// serves both disks. The steps share state: each finds the files as earlier ones left them, so
// their order matters. At the end the real contents of both folders are compared with a snapshot
// taken before the first step.
struct Folder {
  // The process id and the name keep folders of parallel runs and of the two disks apart; clearing
  // first removes what an earlier run with the same id may have left.
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() /
             ("memory_disk_" + std::to_string(::getpid()) + "_" + name)) {
    fs::remove_all(path);
    fs::create_directories(path);
    std::ofstream(path / "a.xml", std::ios::binary) << "<Project/>";
  }
  ~Folder() {
    // The error_code overloads report failure without throwing, so a missing c.xml does no harm
    // here.
    std::error_code ignored;
    fs::permissions(path / "c.xml", fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

// Maps each file name to its text, with a mark when the owner may not write, so a change of
// permission alone also shows: a read-only a.xml gives "<Project/> (read-only)". Subfolders are
// not descended into.
std::map<std::string, std::string> contents(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(root)) {
    std::stringstream text;
    text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    const bool writable =
        (entry.status().permissions() & fs::perms::owner_write) != fs::perms::none;
    files[entry.path().filename().string()] = text.str() + (writable ? "" : " (read-only)");
  }
  return files;
}

// What a step gives: its result, or its error with the folder's name taken out.
using Step = std::function<std::string(Disk&, FileSystem&, const Folder&)>;

// Turns a result or either of two error types into text, so that failures are compared like
// answers. Any other exception passes through and fails the test.
std::string outcome(const Step& step, Disk& disk, const Folder& folder) {
  std::string text;
  try {
    text = step(disk, *disk.fileSystem(), folder);
  } catch (const AutomationError& e) {
    text = "error " + std::to_string(e.number()) + " " + e.description();
  } catch (const input::UserFileError& e) {
    text = std::string("unreadable ") + e.what();
  }
  // The two folders have different paths, so a message naming a file would never match otherwise.
  // The loop ends because the replacement does not contain the path.
  for (size_t at; (at = text.find(folder.path.string())) != std::string::npos;) {
    text.replace(at, folder.path.string().size(), "<folder>");
  }
  return text;
}

TEST(MemoryDisk, AnswersAsTheLocalDiskAndChangesNoFile) {
  const std::vector<std::pair<const char*, Step>> steps = {
      {"exists",
       [](Disk&, FileSystem& f, const Folder& d) {
         return std::to_string(f.FileExists(d / "a.xml")) +
                std::to_string(f.FileExists(d / "none.xml"));
       }},
      {"copy",
       [](Disk&, FileSystem& f, const Folder& d) {
         f.CopyFile(d / "a.xml", d / "b.xml");
         return std::string("ok");
       }},
      {"copy onto a file",
       [](Disk&, FileSystem& f, const Folder& d) {
         f.CopyFile(d / "a.xml", d / "b.xml");
         return std::string("ok");
       }},
      {"move",
       [](Disk&, FileSystem& f, const Folder& d) {
         f.MoveFile(d / "b.xml", d / "c.xml");
         return std::to_string(f.FileExists(d / "b.xml")) +
                std::to_string(f.FileExists(d / "c.xml"));
       }},
      {"move a missing file",
       [](Disk&, FileSystem& f, const Folder& d) {
         // The step before moved b.xml to c.xml, so the source is gone.
         f.MoveFile(d / "b.xml", d / "e.xml");
         return std::string("ok");
       }},
      {"copy into no folder",
       [](Disk&, FileSystem& f, const Folder& d) {
         f.CopyFile(d / "a.xml", d / "none/x.xml");
         return std::string("ok");
       }},
      {"write",
       [](Disk& disk, FileSystem&, const Folder& d) {
         // Three characters: under the limit of 100 here, over the limit of 2 in the next step.
         disk.writeWhole(d / "c.xml", "new");
         return disk.read(d / "c.xml", 100, false);
       }},
      {"read too much",
       [](Disk& disk, FileSystem&, const Folder& d) { return disk.read(d / "c.xml", 2, false); }},
      {"write into no folder",
       [](Disk& disk, FileSystem&, const Folder& d) {
         disk.writeWhole(d / "none/x.xml", "x");
         return std::string("ok");
       }},
      {"read-only",
       [](Disk&, FileSystem& f, const Folder& d) {
         // The attribute stays on c.xml for the steps that follow, which write to it and delete it
         // without force.
         f.SetAttributes(d / "c.xml", fsReadOnly);
         return std::to_string(f.GetAttributes(d / "c.xml"));
       }},
      {"write read-only",
       [](Disk& disk, FileSystem&, const Folder& d) {
         disk.writeWhole(d / "c.xml", "newer");
         return std::string("ok");
       }},
      {"delete read-only",
       [](Disk&, FileSystem& f, const Folder& d) {
         f.DeleteFile(d / "c.xml", false);
         return std::string("ok");
       }},
      {"backup",
       [](Disk& disk, FileSystem&, const Folder& d) {
         return std::to_string(disk.copyOver(d / "c.xml", d / "a.xml")) +
                disk.read(d / "a.xml", 100, false);
       }},
      {"delete forced",
       [](Disk& disk, FileSystem& f, const Folder& d) {
         f.DeleteFile(d / "c.xml", true);
         return std::to_string(disk.isFile(d / "c.xml"));
       }},
      {"read deleted",
       [](Disk& disk, FileSystem&, const Folder& d) { return disk.read(d / "c.xml", 100, false); }},
      {"attributes of deleted",
       [](Disk&, FileSystem& f, const Folder& d) {
         return std::to_string(f.GetAttributes(d / "c.xml"));
       }},
      {"by another name", [](Disk& disk, FileSystem&,
                             const Folder& d) { return disk.read(d / "./a.xml", 100, false); }},
      {"no file with NUL",
       [](Disk&, FileSystem& f, const Folder& d) {
         // The explicit length of 7 keeps the NUL and the x; without it the name would end at the
         // NUL and be plain a.xml, a file that exists.
         return std::to_string(f.FileExists(d / std::string("a.xml\0x", 7)));
       }},
  };
  Folder local("local"), memory("memory");
  const auto untouched = contents(memory.path);
  // One memory disk serves the whole list, since changes made by a step must be there for the
  // next.
  std::shared_ptr<Disk> inMemory = memoryDisk();
  for (const auto& [name, step] : steps) {
    EXPECT_EQ(outcome(step, *inMemory, memory), outcome(step, *localDisk(), local)) << name;
  }
  EXPECT_EQ(contents(memory.path), untouched);
  // Guards against a list of steps that changes nothing, which would make the check above pass for
  // no reason. The snapshot fits the local folder too, as both began alike.
  EXPECT_NE(contents(local.path), untouched);
}

}  // namespace
}  // namespace marlowick::sim
