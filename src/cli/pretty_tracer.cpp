/*
 * Turns trace calls into indented text: the Write methods choose a prefix, and writeEntry lays out
 * the lines and sends them to the stream in one piece. WriteIn and WriteOut share a depth counter,
 * so an entry and its exit line up. Timings keep a stack of start readings per label, taken from a
 * clock the caller can replace.
 */
#include "cli/pretty_tracer.hpp"

#include <cstdint>
#include <cstdio>

namespace marlowick::cli {
namespace {

std::chrono::nanoseconds steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// The text split at line breaks (\r\n, \n or \r).
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // A \r\n pair is one break: "a\r\nb" gives "a" and "b" with no empty line between them.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Runs for empty text too, so there is at least one line and the prefix is still printed.
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::string formatElapsed(std::chrono::nanoseconds elapsed) {
  int64_t ns = elapsed.count() < 0 ? 0 : static_cast<int64_t>(elapsed.count());
  // Rounds half up: 1234567 ns is 1234 us with 567 left over, so 1235 us, printed as "1.235 ms".
  int64_t us = ns / 1000 + (ns % 1000 >= 500 ? 1 : 0);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%lld.%03lld ms", static_cast<long long>(us / 1000),
                static_cast<long long>(us % 1000));
  return buffer;
}

PrettyTracer::PrettyTracer(std::ostream& out, TraceClock clock)
    : out_(out), clock_(clock ? std::move(clock) : TraceClock(steadyNow)) {}

void PrettyTracer::writeEntry(std::string_view prefix, std::string_view text) {
  std::string indent(2 * depth_, ' ');
  std::string continuation = indent + std::string(prefix.size(), ' ');
  std::string out;
  bool first = true;
  for (std::string_view line : splitLines(text)) {
    out += first ? indent + std::string(prefix) : continuation;
    out += line;
    out += '\n';
    first = false;
  }
  out_ << out << std::flush;
  // Resets the error flags after a failed write, so the next entry is tried again.
  out_.clear();
}

void PrettyTracer::writeTagged(std::string_view tag, std::string_view text) {
  std::string prefix(tag);
  prefix.resize(6, ' ');  // tags are at most five wide, then one blank
  writeEntry(prefix, text);
}

void PrettyTracer::StartTrace(const std::string& source) {
  source_ = source;
  depth_ = 0;
  writeEntry("", "--- " + source + ": trace started ---");
}

void PrettyTracer::StopTrace() {
  depth_ = 0;
  writeEntry("",
             source_.empty() ? "--- trace stopped ---" : "--- " + source_ + ": trace stopped ---");
}

void PrettyTracer::WriteIn(const std::string& text) {
  writeEntry("> ", text);
  // Raised after the entry is written, while WriteOut lowers it before writing, so both lines get
  // the same indentation.
  ++depth_;
}

void PrettyTracer::WriteOut(const std::string& text) {
  if (depth_ > 0) --depth_;
  writeEntry("< ", text);
}

void PrettyTracer::WriteInfo(const std::string& text) { writeTagged("info", text); }
void PrettyTracer::WriteError(const std::string& text) { writeTagged("ERROR", text); }
void PrettyTracer::WriteWarning(const std::string& text) { writeTagged("warn", text); }
void PrettyTracer::WriteFatal(const std::string& text) { writeTagged("fatal", text); }
void PrettyTracer::WriteDebug(const std::string& text) { writeTagged("debug", text); }

void PrettyTracer::BeginTiming(const std::string& label) {
  // A stack per label lets timings of one label nest.
  started_[label].push_back(clock_());
  writeTagged("time", label + ": started");
}

// Matches the latest unmatched BeginTiming of the same label.
void PrettyTracer::EndTiming(const std::string& label) {
  auto it = started_.find(label);
  if (it == started_.end() || it->second.empty()) {
    writeTagged("time", label + ": not started");
    return;
  }
  std::chrono::nanoseconds elapsed = clock_() - it->second.back();
  it->second.pop_back();
  if (it->second.empty()) started_.erase(it);
  writeTagged("time", label + ": " + formatElapsed(elapsed));
}

}  // namespace marlowick::cli
