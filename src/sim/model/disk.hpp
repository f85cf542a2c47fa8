#pragma once
// Where the simulated application keeps its files: every document it opens, saves or inserts and
// every call of its file system object goes through one Disk. The local disk is the computer's
// file system. A memory disk reads the local files but keeps every write, rename, attribute change
// and deletion in memory, so that a run can be tried without changing any file: a document saved
// there opens again from memory in the same run.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "msproject/file_system.hpp"

namespace marlowick::sim {

// A text made piece by piece: it puts each piece, in order, through the function it is given.
using TextProducer = std::function<void(const std::function<void(std::string_view)>& put)>;

class Disk {
 public:
  virtual ~Disk() = default;
  // The whole content of a file as input::readUserFile reads it (and raising what it raises).
  virtual std::string read(const std::string& path, size_t limit, bool utf16) = 0;
  // Whether the path names a regular file.
  virtual bool isFile(const std::string& path) = 0;
  // The text as the whole content of the file, or the old content left whole (the rules of
  // writeFileAtomically: a read-only file is refused; AutomationError 1004 naming the file).
  virtual void writeWhole(const std::string& path, std::string_view text) = 0;
  // The same for a text made piece by piece, which need not be held whole; by default it is.
  virtual void writeProduced(const std::string& path, const TextProducer& produce) {
    std::string text;
    produce([&](std::string_view part) { text.append(part); });
    writeWhole(path, text);
  }
  // Copies a file over another, replacing it; false when it cannot.
  virtual bool copyOver(const std::string& from, const std::string& to) = 0;
  // The file system object's members over these files (uncounted).
  virtual std::shared_ptr<FileSystem> fileSystem() = 0;
};

// The computer's file system.
std::shared_ptr<Disk> localDisk();
// A new memory disk over the computer's file system: it starts with the files as they are.
std::shared_ptr<Disk> memoryDisk();

}  // namespace marlowick::sim
