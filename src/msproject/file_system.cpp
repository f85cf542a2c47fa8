// The file system object over std::filesystem. Attributes map onto POSIX permissions:
//   read-only  <-> no write permission for the owner (setting it clears every write bit)
//   normal     <-> the owner may write (setting it gives the owner write access back)
// Hidden, system and archive have no counterpart: they are never reported and setting them
// changes nothing.
//
// A path holding a NUL character names no file. Operating-system calls read a path only up to
// its first NUL, so "/plans/a.mpp\0/../b.mpp" would reach "/plans/a.mpp": every member refuses
// such a path before any call is made.
#include "msproject/file_system.hpp"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "msproject/platform.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kWriteBits =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

AutomationError accessError(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory) return AutomationError(err::FileNotFound);
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    return AutomationError(err::PermissionDenied);
  }
  return AutomationError(err::PathFileAccess);
}

bool namesNoFile(const std::string& path) { return path.find('\0') != std::string::npos; }

// The status of an existing regular file; raises 53 otherwise.
fs::file_status existingFile(const std::string& path) {
  if (namesNoFile(path)) throw AutomationError(err::FileNotFound);
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) throw AutomationError(err::FileNotFound);
  return status;
}

bool isReadOnly(const fs::file_status& status) {
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

class LocalFileSystem : public FileSystem {
 public:
  bool FileExists(const std::string& path) override {
    if (namesNoFile(path)) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
  }

  void DeleteFile(const std::string& path, bool force) override {
    fs::file_status status = existingFile(path);
    if (isReadOnly(status) && !force) throw AutomationError(err::PermissionDenied);
    std::error_code ec;
    if (!fs::remove(path, ec) || ec) throw accessError(ec);
  }

  int32_t GetAttributes(const std::string& path) override {
    return isReadOnly(existingFile(path)) ? fsReadOnly : fsNormal;
  }

  void SetAttributes(const std::string& path, int32_t attributes) override {
    existingFile(path);
    std::error_code ec;
    if (attributes & fsReadOnly) {
      fs::permissions(path, kWriteBits, fs::perm_options::remove, ec);
    } else {
      fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (ec) throw accessError(ec);
  }

  std::string GetTempName() override { return drawTempName(); }

  void MoveFile(const std::string& source, const std::string& destination) override {
    existingFile(source);
    if (namesNoFile(destination)) throw AutomationError(err::FileNotFound);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destination, ec))) {
      throw AutomationError(err::FileAlreadyExists);
    }
    fs::rename(source, destination, ec);
    if (ec) throw accessError(ec);
  }
};

}  // namespace

std::string drawTempName() {
  thread_local std::mt19937 draw{std::random_device{}()};
  char name[16];
  std::snprintf(name, sizeof name, "rad%05X.tmp", static_cast<unsigned>(draw() & 0xFFFFFu));
  return name;
}

void FileSystem::CopyFile(const std::string& source, const std::string& destination) {
  if (namesNoFile(source) || namesNoFile(destination)) throw AutomationError(err::FileNotFound);
  // As UTF-8, the names reach the system as the component holds them on every platform.
  const fs::path from(std::u8string(source.begin(), source.end()));
  const fs::path to(std::u8string(destination.begin(), destination.end()));
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) throw AutomationError(err::FileNotFound);
  if (fs::exists(fs::symlink_status(to, ec))) throw AutomationError(err::FileAlreadyExists);
  // copy_options::none also refuses a destination made since the test above.
  if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec) {
    if (ec == std::errc::file_exists) throw AutomationError(err::FileAlreadyExists);
    throw accessError(ec);
  }
}

std::shared_ptr<FileSystem> createFileSystemObject() {
  std::shared_ptr<FileSystem> fso = platform().CreateFileSystemObject();
  if (!fso) throw AutomationError(err::CannotCreateObject);
  return fso;
}

std::shared_ptr<FileSystem> createLocalFileSystem() { return std::make_shared<LocalFileSystem>(); }

}  // namespace marlowick
