/*
 * Escapes trace text and writes it line by line to a stream that the sink either owns or borrows.
 * A stream error is turned into an AutomationError.
 */
#include "cli/file_tracer.hpp"

#include "common/automation_error.hpp"

namespace marlowick::cli {

std::string escapeTraceText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      // Without this, a backslash followed by t in the text would read the same as an escaped tab.
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::shared_ptr<TraceSink> TraceSink::openFile(const std::string& path) {
  auto file =
      std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file->is_open()) throw AutomationError(err::PathFileAccess);
  // The default constructor is private, so make_shared could not call it.
  std::shared_ptr<TraceSink> sink(new TraceSink());
  sink->out_ = file.get();
  sink->file_ = std::move(file);
  return sink;
}

void TraceSink::writeLine(std::string_view operation, std::string_view text) {
  std::string line(operation);
  line += '\t';
  line += escapeTraceText(text);
  line += '\n';
  out_->write(line.data(), static_cast<std::streamsize>(line.size()));
  out_->flush();
  if (!*out_) {
    // The error bits would otherwise stay set and make each later line fail too; cleared, the next
    // line gets a fresh try.
    out_->clear();
    throw AutomationError(err::PathFileAccess);
  }
}

}  // namespace marlowick::cli
