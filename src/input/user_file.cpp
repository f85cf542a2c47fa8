#include "input/user_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// The pages of a large text's room, provided by the system in one call before the text is read
// into them: page by page as the text is copied in, each is a fault of its own, and a document of
// hundreds of megabytes has tens of thousands of pages. Without the call (another system, an
// older kernel) the pages come as they are written.
void providePages(std::string& text) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (text.capacity() < (size_t{1} << 20)) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(text.data());
  const uintptr_t from = (start + page - 1) & ~(page - 1);
  const uintptr_t to = (start + text.capacity()) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)text;
#endif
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
    if (!ec) {
      text.reserve(static_cast<size_t>(size));
      providePages(text);
    }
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
