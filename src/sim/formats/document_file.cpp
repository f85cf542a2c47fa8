/*
 * Opens and saves project documents. Opening looks at the first character that is not white space
 * to choose a parser, while saving chooses the format by file name and hands the finished text or
 * a producer to the Disk. The atomic writers at the end share replaceFile, which fills a temporary
 * file beside the target, flushes and closes it, and renames it into place. A write error or an
 * exception removes the temporary and leaves the target as it was.
 */
#include "sim/formats/document_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <system_error>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include "common/automation_error.hpp"
#include "common/text.hpp"
#include "input/json_text.hpp"
#include "input/user_file.hpp"

namespace marlowick::sim {
namespace {

using nlohmann::json;

constexpr int32_t kFileError = 1004;

std::string lastPart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string reason(int error) { return std::generic_category().message(error); }

[[noreturn]] void cannotWrite(const std::string& path, int error) {
  throw AutomationError(kFileError, "cannot write " + path + ": " + reason(error));
}

// The simulated application's own format opens with a JSON object; anything else is taken as
// XML (which reports a file of neither kind).
bool isNativeText(std::string_view text) {
  // Only leading white space is skipped, so "\n {" counts as native, while an empty or blank file
  // falls through to false and goes to the XML parser.
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{';
  }
  return false;
}

// Keys of a PROJECT object that say where it is: a document file knows that from its own path,
// and a "file" would make opening it read another.
constexpr const char* kPlaceKeys[] = {"file", "fullName", "window"};

json readNative(const std::string& path, const std::string& text) {
  json project;
  try {
    project = input::parseJson(text);
  } catch (const input::JsonError& e) {
    throw AutomationError(kFileError, path + " is not a project document: " + e.what());
  }
  if (!project.is_object()) {
    throw AutomationError(kFileError, path + " is not a project document: not a JSON object");
  }
  // The check is for presence, so a key with a null value is refused as well.
  for (const char* key : kPlaceKeys) {
    if (project.contains(key)) {
      throw AutomationError(kFileError, path + " is not a project document: it names its " +
                                            std::string(key) + ", which a document cannot");
    }
  }
  return project;
}

// Gives 0 or an error number. The stdio buffer has to reach the system before the system can be
// told to put it on disk. EIO stands in when errno is 0, so a failure cannot be returned as
// success.
int flushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return errno ? errno : EIO;
#ifdef _WIN32
  if (_commit(_fileno(file)) != 0) return errno ? errno : EIO;
#else
  if (fsync(fileno(file)) != 0) return errno ? errno : EIO;
#endif
  return 0;
}

// A name beside the target that no other file has; created here, so no two saves share it.
std::FILE* createTemporary(const std::string& path, std::string& temporary) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".~%016llx", static_cast<unsigned long long>(random()));
    temporary = path + suffix;
    // Cleared so that the caller does not report an error left by some earlier call.
    errno = 0;
#ifdef _WIN32
    int fd =
        _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) return _fdopen(fd, "wb");
#else
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fdopen(fd, "wb");
#endif
    // Only a name already taken is worth another try. Other errors, such as a missing directory,
    // would come back for every name, and errno is left for the caller to report.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool isXmlFileName(const std::string& path) { return upper(lastPart(path)).ends_with(".XML"); }

XmlProject readDocumentFile(const std::string& path, Disk& disk, XmlProjectSink* rows) {
  std::string text;
  try {
    text = disk.read(path, input::kMaxUserFileBytes, true);
  } catch (const input::UserFileError& e) {
    throw AutomationError(kFileError, e.what());
  }
  XmlProject document;
  if (isNativeText(text)) {
    document.project = readNative(path, text);
  } else {
    document = rows ? readProjectXmlInto(std::move(text), path, *rows)
                    : parseProjectXmlKept(std::move(text), path);
    // The application opens the document without them, and says which it left out.
    for (const std::string& skipped : document.skipped) std::cerr << skipped << '\n';
    // With a row sink the project object stays null, and indexing it below would turn it into an
    // object holding only the two names.
    if (rows) return document;
  }
  document.project["fullName"] = path;
  document.project["name"] = lastPart(path);
  return document;
}

void nameForFile(json& project, const std::string& path) {
  if (project.is_object()) {
    project["name"] = lastPart(path);
    project.erase("fullName");
    project.erase("window");
  }
}

void writeXmlDocumentFile(const std::string& path, Disk& disk,
                          const std::function<TextProducer()>& text) {
  // Tested before text() is called, so a refusal costs no conversion and leaves the target file
  // untouched.
  if (!projectXmlSupported()) {
    throw AutomationError(kFileError, "cannot write " + path +
                                          ": this build of the simulated application has no "
                                          "project XML format; save as .mpp instead");
  }
  disk.writeProduced(path, text());
}

void writeDocumentFile(json named, const xml::Document* source, const std::string& path,
                       Disk& disk) {
  nameForFile(named, path);
  if (isXmlFileName(path)) {
    // The lambda moves named away, so it can serve for one call only; writeXmlDocumentFile calls
    // it once.
    writeXmlDocumentFile(path, disk, [&] { return projectXmlText(std::move(named), source); });
  } else {
    std::string text;
    try {
      // The strict handler throws on invalid UTF-8 instead of replacing it. The whole text exists
      // before the disk is touched, so such a failure happens before any write.
      text = named.dump(1, '\t', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
      throw AutomationError(kFileError, "cannot write " + path + ": a text is not valid UTF-8");
    }
    text += '\n';
    disk.writeWhole(path, text);
  }
}

namespace {

// The file replaced by what write puts into the temporary file beside it (write gives back the
// error it met, 0 for none).
void replaceFile(const std::string& path, const std::function<int(std::FILE*)>& write) {
  namespace fs = std::filesystem;
  // A file made read-only is not replaced (renaming over it would do so without asking), and
  // one that is replaced keeps its permissions.
  std::error_code none;
  fs::file_status target = fs::status(path, none);
  bool exists = fs::is_regular_file(target);
  if (exists && (target.permissions() & fs::perms::owner_write) == fs::perms::none) {
    cannotWrite(path, EACCES);
  }
  std::string temporary;
  std::FILE* file = createTemporary(path, temporary);
  if (!file) cannotWrite(path, errno ? errno : EIO);
  // Done before the content is written. An error here is ignored, and the file then keeps the
  // permissions it was created with.
  if (exists) fs::permissions(temporary, target.permissions(), none);
  int error = 0;
  try {
    error = write(file);
  } catch (...) {
    // Closed before removal, as Windows does not remove a file that is still open this way. The
    // exception then goes on to the caller unchanged.
    std::fclose(file);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
  if (!error) error = flushToDisk(file);
  // Closing can report a write error of its own. It counts only when no earlier error is held, so
  // the first cause is the one reported.
  if (std::fclose(file) != 0 && !error) error = errno ? errno : EIO;
  std::error_code renamed;
  if (!error) {
    fs::rename(temporary, path, renamed);
    if (!renamed) return;
    error = renamed.value();
  }
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  cannotWrite(path, error);
}

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view text,
                         const std::function<void(size_t)>& afterChunk) {
  replaceFile(path, [&](std::FILE* file) {
    int error = 0;
    // The error test ends the loop after a short write. A text of 2.5 MiB goes out as 1, 1 and 0.5
    // MiB, with afterChunk given the running total; an exception from it reaches the cleanup in
    // replaceFile.
    for (size_t done = 0; done < text.size() && !error;) {
      size_t n = std::min(kWriteChunk, text.size() - done);
      if (std::fwrite(text.data() + done, 1, n, file) != n) error = errno ? errno : EIO;
      done += n;
      if (afterChunk) afterChunk(done);
    }
    return error;
  });
}

void writeFileAtomically(const std::string& path, const TextProducer& produce) {
  replaceFile(path, [&](std::FILE* file) {
    int error = 0;
    produce([&](std::string_view part) {
      // The callback returns nothing to the producer, so after a failed write the remaining parts
      // are taken and dropped, and the first error is kept.
      if (!error && std::fwrite(part.data(), 1, part.size(), file) != part.size()) {
        error = errno ? errno : EIO;
      }
    });
    return error;
  });
}

void writeProjectXml(const json& project, const std::string& path) {
  json named = project;
  if (named.is_object()) named["name"] = lastPart(path);
  writeFileAtomically(path, projectXmlText(std::move(named), nullptr));
}

}  // namespace marlowick::sim
