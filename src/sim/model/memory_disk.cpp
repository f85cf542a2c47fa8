// The memory disk: the local files as they were, with every change the run makes kept in memory.
// A file is known by its absolute, normalised path (links resolved as far as they exist), so
// "plans/a.xml" and "./plans/../plans/a.xml" are one file, as they are on the disk. A file the
// run has not changed is read from the disk when it is read; a changed one from memory; a
// deleted one is gone. Folders are the disk's: a file is written only into a folder that exists
// and that the process may write, as on the disk.
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "common/automation_error.hpp"
#include "input/user_file.hpp"
#include "sim/model/disk.hpp"

namespace marlowick::sim {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kFileError = 1004;

std::string reason(int error) { return std::generic_category().message(error); }

[[noreturn]] void cannotWrite(const std::string& path, int error) {
  throw AutomationError(kFileError, "cannot write " + path + ": " + reason(error));
}

bool namesNoFile(const std::string& path) { return path.find('\0') != std::string::npos; }

// A file as the run sees it: absent, or present with its content in memory (text) or still the
// disk's (at real).
struct Entry {
  bool present = false;
  std::optional<std::string> text;
  std::string real;
  bool readOnly = false;
};

fs::path keyOf(const std::string& path) {
  std::error_code ec;
  fs::path key = fs::weakly_canonical(fs::path(path), ec);
  if (ec) key = fs::absolute(fs::path(path), ec).lexically_normal();
  return key;
}

// Whether a file can be made in the folder of the path (it exists and may be written).
int folderError(const fs::path& key) {
  std::error_code ec;
  const fs::path folder = key.parent_path();
  if (!fs::is_directory(folder, ec)) return ENOENT;
#ifndef _WIN32
  if (::access(folder.c_str(), W_OK) != 0) return errno ? errno : EACCES;
#endif
  return 0;
}

class MemoryDisk final : public Disk, public std::enable_shared_from_this<MemoryDisk> {
 public:
  std::string read(const std::string& path, size_t limit, bool utf16) override {
    auto it = changed_.find(keyOf(path));
    if (it == changed_.end()) return input::readUserFile(path, limit, utf16);
    const Entry& e = it->second;
    if (!e.present) throw input::UserFileError("cannot open " + path + ": " + reason(ENOENT));
    if (!e.text) return input::readUserFile(e.real, limit, utf16);
    if (e.text->size() > limit) {
      const bool mebibytes = limit % (size_t{1} << 20) == 0;
      throw input::UserFileError(
          "cannot read " + path + ": it is larger than " +
          (mebibytes ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes"));
    }
    return *e.text;
  }

  bool isFile(const std::string& path) override { return !namesNoFile(path) && view(path).present; }

  void writeWhole(const std::string& path, std::string_view text) override {
    const fs::path key = keyOf(path);
    std::error_code ec;
    if (!changed_.count(key) && fs::is_directory(key, ec)) cannotWrite(path, EISDIR);
    Entry e = view(path);
    if (e.present && e.readOnly) cannotWrite(path, EACCES);
    if (int error = folderError(key)) cannotWrite(path, error);
    changed_[key] = Entry{true, std::string(text), "", false};
  }

  bool copyOver(const std::string& from, const std::string& to) override {
    Entry source = view(from);
    if (!source.present || folderError(keyOf(to))) return false;
    source.readOnly = false;
    changed_[keyOf(to)] = std::move(source);
    return true;
  }

  std::shared_ptr<FileSystem> fileSystem() override;

  // The file as the run sees it now.
  Entry view(const std::string& path) const {
    const fs::path key = keyOf(path);
    if (auto it = changed_.find(key); it != changed_.end()) return it->second;
    std::error_code ec;
    const fs::file_status status = fs::status(key, ec);
    if (ec || !fs::is_regular_file(status)) return Entry{};
    const bool readOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
    return Entry{true, std::nullopt, key.string(), readOnly};
  }
  // Whether anything is at the path: a file, or on the disk a folder or link the run left alone.
  bool occupied(const std::string& path) const {
    const fs::path key = keyOf(path);
    if (auto it = changed_.find(key); it != changed_.end()) return it->second.present;
    std::error_code ec;
    return fs::exists(fs::symlink_status(key, ec));
  }
  void set(const std::string& path, Entry entry) { changed_[keyOf(path)] = std::move(entry); }

 private:
  std::map<fs::path, Entry> changed_;
};

// The file system object's members on the memory disk, raising what the local object raises.
class MemoryFileSystem final : public FileSystem {
 public:
  explicit MemoryFileSystem(std::shared_ptr<MemoryDisk> disk) : disk_(std::move(disk)) {}

  bool FileExists(const std::string& path) override { return disk_->isFile(path); }

  void DeleteFile(const std::string& path, bool force) override {
    Entry e = existing(path);
    if (e.readOnly && !force) throw AutomationError(err::PermissionDenied);
    disk_->set(path, Entry{});
  }

  int32_t GetAttributes(const std::string& path) override {
    return existing(path).readOnly ? fsReadOnly : fsNormal;
  }

  void SetAttributes(const std::string& path, int32_t attributes) override {
    Entry e = existing(path);
    e.readOnly = (attributes & fsReadOnly) != 0;
    disk_->set(path, std::move(e));
  }

  std::string GetTempName() override { return drawTempName(); }

  void MoveFile(const std::string& source, const std::string& destination) override {
    Entry e = arriving(source, destination);
    disk_->set(destination, std::move(e));
    disk_->set(source, Entry{});
  }

  void CopyFile(const std::string& source, const std::string& destination) override {
    disk_->set(destination, arriving(source, destination));
  }

 private:
  Entry existing(const std::string& path) {
    if (namesNoFile(path)) throw AutomationError(err::FileNotFound);
    Entry e = disk_->view(path);
    if (!e.present) throw AutomationError(err::FileNotFound);
    return e;
  }
  // The source of a move or copy, once the destination is known to be free and in a folder.
  Entry arriving(const std::string& source, const std::string& destination) {
    Entry e = existing(source);
    if (namesNoFile(destination)) throw AutomationError(err::FileNotFound);
    if (disk_->occupied(destination)) throw AutomationError(err::FileAlreadyExists);
    if (int error = folderError(keyOf(destination))) {
      throw AutomationError(error == ENOENT ? err::FileNotFound : err::PermissionDenied);
    }
    return e;
  }

  std::shared_ptr<MemoryDisk> disk_;
};

std::shared_ptr<FileSystem> MemoryDisk::fileSystem() {
  return std::make_shared<MemoryFileSystem>(shared_from_this());
}

}  // namespace

std::shared_ptr<Disk> memoryDisk() { return std::make_shared<MemoryDisk>(); }

}  // namespace marlowick::sim
