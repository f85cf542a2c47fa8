#pragma once
// FileTracer: a trace object that writes one line per call, "OPERATION<TAB>TEXT", e.g.
// "WriteIn\tIntegration.CADintegr2_Open" or "StopTrace\t" (the tab is always there). In TEXT a
// tab, line feed, carriage return and backslash are written as \t, \n, \r and \\, so every call
// is exactly one line. Several FileTracers share one TraceSink, so all trace objects of a program
// run write into one output in call order.
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "diagnostics/line_tracer.hpp"

namespace marlowick::cli {

// TEXT with tab, line feed, carriage return and backslash escaped.
std::string escapeTraceText(std::string_view text);

// The shared output of FileTracers: a stream it writes to (owned or not), flushed after every
// line. A line that cannot be written raises 75 (Path/File access error), as a failing trace
// object does.
class TraceSink {
 public:
  // Writes to a stream the caller keeps alive longer than the sink.
  explicit TraceSink(std::ostream& out) : out_(&out) {}
  // Creates or truncates the file; raises 75 when it cannot be opened for writing.
  static std::shared_ptr<TraceSink> openFile(const std::string& path);

  void writeLine(std::string_view operation, std::string_view text);

 private:
  TraceSink() = default;
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_ = nullptr;
};

class FileTracer : public LineTracer {
 public:
  explicit FileTracer(std::shared_ptr<TraceSink> sink) : sink_(std::move(sink)) {}

 protected:
  void line(std::string_view operation, const std::string& text) override {
    sink_->writeLine(operation, text);
  }

 private:
  std::shared_ptr<TraceSink> sink_;
};

}  // namespace marlowick::cli
