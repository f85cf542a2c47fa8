// The computer's file system as the simulated application's disk.
#include <filesystem>
#include <system_error>

#include "input/user_file.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/model/disk.hpp"

namespace marlowick::sim {
namespace {

// Serves the simulated application's disk straight from the computer's files: reads go to the
// user-file reader, both kinds of write to the atomic writer and copies to the standard library,
// with no state kept here between calls.
class LocalDisk final : public Disk {
 public:
  std::string read(const std::string& path, size_t limit, bool utf16) override {
    return input::readUserFile(path, limit, utf16);
  }
  bool isFile(const std::string& path) override {
    // A file system error lands in ec instead of being thrown, so a missing path simply answers
    // false.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
  }
  void writeWhole(const std::string& path, std::string_view text) override {
    writeFileAtomically(path, text);
  }
  void writeProduced(const std::string& path, const TextProducer& produce) override {
    writeFileAtomically(path, produce);
  }
  bool copyOver(const std::string& from, const std::string& to) override {
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
  }
  std::shared_ptr<FileSystem> fileSystem() override { return createLocalFileSystem(); }
};

}  // namespace

std::shared_ptr<Disk> localDisk() {
  // Built once, on the first call; later callers share the same object.
  static const std::shared_ptr<Disk> disk = std::make_shared<LocalDisk>();
  return disk;
}

}  // namespace marlowick::sim
