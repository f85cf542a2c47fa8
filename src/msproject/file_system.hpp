#pragma once
// The scripting runtime's file system object: the few members the component uses.
#include <cstdint>
#include <memory>
#include <string>

#include "common/object.hpp"

namespace marlowick {

// File attribute bits as the file system object reports them.
inline constexpr int32_t fsNormal = 0;
inline constexpr int32_t fsReadOnly = 1;
inline constexpr int32_t fsHidden = 2;
inline constexpr int32_t fsSystem = 4;
inline constexpr int32_t fsArchive = 32;

class FileSystem : public Object {
 public:
  std::string typeName() const override { return "FileSystemObject"; }
  virtual bool FileExists(const std::string& path) = 0;
  // Raises 53 for a missing file, 70 when the file is read-only and force is False.
  virtual void DeleteFile(const std::string& path, bool force) = 0;
  virtual int32_t GetAttributes(const std::string& path) = 0;  // raises 53 for a missing file
  // Replaces the whole attribute set; raises 53 for a missing file, 70 when denied.
  virtual void SetAttributes(const std::string& path, int32_t attributes) = 0;
  // A name for a temporary file or folder ("rad" and five hex digits, ".tmp"), without a folder;
  // no file is made.
  virtual std::string GetTempName() = 0;
  // Moves or renames a file; raises 53 for a missing source, 58 when the destination exists.
  virtual void MoveFile(const std::string& source, const std::string& destination) = 0;
  // Copies a file, never over another; raises 53 for a missing source, 58 when the destination
  // exists. By default through the standard library, with the paths taken as UTF-8.
  virtual void CopyFile(const std::string& source, const std::string& destination);
};

// A new file system object ("Scripting.FileSystemObject") as the installed platform creates it
// (msproject/platform.hpp): the one entry point the component uses. Raises what the platform
// raises (429 when it cannot be created).
std::shared_ptr<FileSystem> createFileSystemObject();

// A file system object over the local file system, whatever platform is installed. A path that
// holds a NUL character names no file: FileExists answers False and every other member raises 53
// without touching any file (the operating system would read such a path only up to the NUL).
std::shared_ptr<FileSystem> createLocalFileSystem();

// A fresh temporary name as GetTempName gives it, for every implementation of the object.
std::string drawTempName();

}  // namespace marlowick
