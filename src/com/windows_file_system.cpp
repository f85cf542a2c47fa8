// A path holding a NUL character names no file: the file API would read it only up to the NUL,
// so every member refuses it before any call is made.
#include "com/windows_file_system.hpp"

#include "com/windows_api.hpp"

#include <string>

#include "com/wide_text.hpp"

namespace marlowick::com {
namespace {

// The four bits a caller can read or change. GetAttributes masks with them, so a file with none of
// them reads as 0.
constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Maps a Win32 code to a run-time error; a code not listed becomes 75. Callers read GetLastError
// right after the failing call, before another API call can overwrite it.
AutomationError accessError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return AutomationError(err::FileNotFound);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return AutomationError(err::PermissionDenied);
    default:
      return AutomationError(err::PathFileAccess);
  }
}

// The attributes of an existing file (not a folder); raises 53 otherwise.
DWORD existingFile(const std::wstring& path) {
  if (path.find(L'\0') != std::wstring::npos) throw AutomationError(err::FileNotFound);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Any failure to read the attributes counts as not found, even a denied one, so 70 never comes
  // from here.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw AutomationError(err::FileNotFound);
  }
  return attributes;
}

class WindowsFileSystem final : public FileSystem {
 public:
  // Takes its answer from whether existingFile throws, so a folder is false. Other exceptions,
  // such as std::bad_alloc, pass through.
  bool FileExists(const std::string& path) override {
    try {
      existingFile(toUtf16(path));
      return true;
    } catch (const AutomationError&) {
      return false;
    }
  }

  void DeleteFile(const std::string& path, bool force) override {
    const std::wstring wide = toUtf16(path);
    const DWORD attributes = existingFile(wide);
    // DeleteFileW refuses a read-only file, so the bit has to go first. Without force the file is
    // left untouched.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      if (!force) throw AutomationError(err::PermissionDenied);
      if (!SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
        throw accessError(GetLastError());
      }
    }
    if (!::DeleteFileW(wide.c_str())) throw accessError(GetLastError());
  }

  int32_t GetAttributes(const std::string& path) override {
    return static_cast<int32_t>(existingFile(toUtf16(path)) & kSettable);
  }

  void SetAttributes(const std::string& path, int32_t attributes) override {
    const std::wstring wide = toUtf16(path);
    const DWORD current = existingFile(wide);
    // With read-only and archive set (0x21), a request for hidden (0x02) leaves 0x02, while a
    // compressed bit would stay.
    DWORD wanted = (current & ~(kSettable | FILE_ATTRIBUTE_NORMAL)) |
                   (static_cast<DWORD>(attributes) & kSettable);
    // FILE_ATTRIBUTE_NORMAL is valid only alone, so it is masked out above and put back only when
    // no other bit remains.
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesW(wide.c_str(), wanted)) throw accessError(GetLastError());
  }

  std::string GetTempName() override { return drawTempName(); }

  // A copy never replaces a file either.
  void CopyFile(const std::string& source, const std::string& destination) override {
    const std::wstring from = toUtf16(source);
    const std::wstring to = toUtf16(destination);
    existingFile(from);
    if (to.find(L'\0') != std::wstring::npos) throw AutomationError(err::FileNotFound);
    // TRUE makes the call itself refuse an existing destination, so no check is needed beforehand.
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
        throw AutomationError(err::FileAlreadyExists);
      }
      throw accessError(code);
    }
  }

  // A move never replaces a file: an existing destination is 58.
  void MoveFile(const std::string& source, const std::string& destination) override {
    const std::wstring from = toUtf16(source);
    const std::wstring to = toUtf16(destination);
    existingFile(from);
    if (to.find(L'\0') != std::wstring::npos) throw AutomationError(err::FileNotFound);
    // Refuses a folder at the destination too, and a move of a file onto its own path.
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
      throw AutomationError(err::FileAlreadyExists);
    }
    // Flags of 0 permit neither replacing a file nor copying to another volume; the latter ends as
    // 75. A destination created since the check above still gives 58.
    if (!MoveFileExW(from.c_str(), to.c_str(), 0)) {
      const DWORD code = GetLastError();
      if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        throw AutomationError(err::FileAlreadyExists);
      }
      throw accessError(code);
    }
  }
};

}  // namespace

std::shared_ptr<FileSystem> createWindowsFileSystem() {
  return std::make_shared<WindowsFileSystem>();
}

}  // namespace marlowick::com
