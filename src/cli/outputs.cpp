#include "cli/outputs.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/script.hpp"

namespace marlowick::cli {
namespace {

namespace fs = std::filesystem;

// Whether two names lead to one file: the same existing file (through links too), or the same
// path once made absolute for a file that does not exist yet.
bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  std::error_code ecA, ecB;
  const fs::path canonicalA = fs::weakly_canonical(a, ecA);
  const fs::path canonicalB = fs::weakly_canonical(b, ecB);
  return !ecA && !ecB && canonicalA == canonicalB;
}

[[noreturn]] void cannotWrite(const std::string& path, int error) {
  throw FileError("cannot write " + path + ": " + std::generic_category().message(error));
}

// Opens an existing file for appending (which neither truncates nor writes it), or creates the
// file and removes it again: what the run will do to it later, tried without leaving a trace.
// A device or pipe (/dev/stderr, a FIFO) is left to the run: opening one may wait for a reader.
void probeWritable(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) cannotWrite(path, EISDIR);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) return;
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), existed ? "ab" : "wbx");
  if (!file) cannotWrite(path, errno ? errno : EACCES);
  std::fclose(file);
  if (!existed) fs::remove(path, ec);
}

void refuseSame(const std::optional<std::string>& output, const char* outputName,
                const std::string& other, const char* otherName) {
  if (output && sameFile(*output, other)) {
    throw UsageError(
        std::string(outputName) + " " + *output + " is " + otherName + "; it would be overwritten",
        true);
  }
}

// The reports (--diff, --gantt) overwrite neither an input nor another output; a dry run does not
// write its state over the world it was read from.
void checkReports(const Options& options) {
  const std::optional<std::string> diff =
      options.diffFile && *options.diffFile != "-" ? options.diffFile : std::nullopt;
  const std::pair<const std::optional<std::string>*, const char*> reports[] = {
      {&diff, "--diff"}, {&options.ganttFile, "--gantt"}};
  for (const auto& [report, name] : reports) {
    if (!*report) continue;
    if (options.script != "-") refuseSame(*report, name, options.script, "the script");
    if (options.worldFile) refuseSame(*report, name, *options.worldFile, "the world");
    if (options.traceFile) refuseSame(*report, name, *options.traceFile, "the --trace file");
    if (options.stateFile) refuseSame(*report, name, *options.stateFile, "the --state file");
  }
  if (diff && options.ganttFile) refuseSame(diff, "--diff", *options.ganttFile, "the --gantt file");
  if (options.dryRun && options.worldFile) {
    refuseSame(options.stateFile, "--state", *options.worldFile, "the world of a dry run");
  }
}

}  // namespace

void checkOutputs(const Options& options) {
  if (options.script != "-") {
    refuseSame(options.stateFile, "--state", options.script, "the script");
    refuseSame(options.traceFile, "--trace", options.script, "the script");
  }
  if (options.worldFile) refuseSame(options.traceFile, "--trace", *options.worldFile, "the world");
  if (options.stateFile) {
    refuseSame(options.traceFile, "--trace", *options.stateFile, "the --state file");
  }
  checkReports(options);
  if (options.traceFile) probeWritable(*options.traceFile);
  if (options.stateFile) probeWritable(*options.stateFile);
  if (options.diffFile && *options.diffFile != "-") probeWritable(*options.diffFile);
  if (options.ganttFile) probeWritable(*options.ganttFile);
}

}  // namespace marlowick::cli
