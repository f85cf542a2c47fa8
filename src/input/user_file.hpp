#pragma once
// Reading a file a user names (a script, a world, a project document): bounded in size, and
// refused with a message that names the file and the system's reason.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace marlowick::input {

// No script, world or project document we read is larger (256 MiB).
inline constexpr size_t kMaxUserFileBytes = size_t{256} << 20;

// A file that cannot be opened or read, is too large, or is no text ("cannot open /x/y.json: No
// such file or directory", "cannot read /dev/zero: it holds NUL bytes, so it is no text file").
class UserFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole content of the file. Every file we read is UTF-8 text (JSON or project XML), which
// never holds a NUL byte; one ends the read at once, so a device like /dev/zero is refused
// without reading it. A regular file is measured before it is read; anything else (a pipe, a
// device) is read in chunks up to the limit. With utf16 a file that begins with a UTF-16
// byte-order mark may hold NUL bytes (its reader decodes and checks it).
std::string readUserFile(const std::filesystem::path& path, size_t limit = kMaxUserFileBytes,
                         bool utf16 = false);

}  // namespace marlowick::input
