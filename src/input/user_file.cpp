#include "input/user_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace marlowick::input {
namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string reason(int error) { return std::generic_category().message(error); }

std::string sizeText(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

[[noreturn]] void tooLarge(const std::filesystem::path& path, size_t limit) {
  throw UserFileError("cannot read " + path.string() + ": it is larger than " + sizeText(limit));
}

}  // namespace

std::string readUserFile(const std::filesystem::path& path, size_t limit, bool utf16) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw UserFileError("cannot open " + path.string() + ": " + reason(EISDIR));
  }
  if (std::filesystem::is_regular_file(path, ec)) {
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > limit) tooLarge(path, limit);
  }
  errno = 0;
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.string().c_str(), "rb"));
  if (!file) throw UserFileError("cannot open " + path.string() + ": " + reason(errno));
  std::string text;
  auto noText = [&] {
    throw UserFileError("cannot read " + path.string() +
                        ": it holds NUL bytes, so it is no text file");
  };
  auto utf16Text = [&] {
    return utf16 && (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"));
  };
  // A regular file's text has its room from the start (documents run to hundreds of megabytes),
  // and is not filled before it is read into: the loop reads it, or all of a pipe or device, a
  // piece at a time, each checked for NUL bytes as it comes.
  if (std::filesystem::is_regular_file(path, ec)) {
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) text.reserve(static_cast<size_t>(size));
  }
  char chunk[65536];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    if (n > limit - text.size()) tooLarge(path, limit);
    text.append(chunk, n);
    if (!utf16Text() && std::memchr(chunk, '\0', n)) noText();
    if (n < sizeof chunk) break;
  }
  if (std::ferror(file.get())) {
    throw UserFileError("cannot read " + path.string() + ": " + reason(errno ? errno : EIO));
  }
  return text;
}

}  // namespace marlowick::input
