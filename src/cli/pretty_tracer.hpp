#pragma once
// PrettyTracer: a trace object that writes a readable call tree to a stream (standard error in
// the command-line host). Each entry line opens a level, indented two spaces per depth; its exit
// line closes it. Other lines sit at the current depth behind a level tag; timings show their
// label and, at the end, the time since the matching begin. Unbalanced calls never fail: an exit
// at depth 0 stays at depth 0, an end without a begin says so.
//
//   --- Marlowick: trace started ---
//   > Integration.CADintegr2_Open
//     time  Open: started
//     > MSProjConnect
//       info  ReadOnly = False
//       ERROR ErrNo: 91
//     < MSProjConnect
//     time  Open: 1.234 ms
//   < Integration.CADintegr2_Open
//   --- Marlowick: trace stopped ---
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/host_tracer.hpp"

namespace marlowick::cli {

// A monotonic clock reading; the default reads std::chrono::steady_clock.
using TraceClock = std::function<std::chrono::nanoseconds()>;

// "1.234 ms": milliseconds with three decimals, rounded to the microsecond; negative as 0.
std::string formatElapsed(std::chrono::nanoseconds elapsed);

class PrettyTracer : public HostTracer {
 public:
  // Writes to a stream the caller keeps alive longer than the tracer. Write failures of the
  // stream are ignored: this output is for reading and never fails a call.
  explicit PrettyTracer(std::ostream& out, TraceClock clock = {});

  void StartTrace(const std::string& source) override;
  void StopTrace() override;
  void WriteIn(const std::string& text) override;
  void WriteInfo(const std::string& text) override;
  void WriteOut(const std::string& text) override;
  void WriteError(const std::string& text) override;
  void WriteWarning(const std::string& text) override;
  void BeginTiming(const std::string& label) override;
  void EndTiming(const std::string& label) override;
  void WriteFatal(const std::string& text) override;
  void WriteDebug(const std::string& text) override;

 private:
  // One entry at the current depth: prefix, then text; the lines after a line break in text
  // are aligned under its first character.
  void writeEntry(std::string_view prefix, std::string_view text);
  void writeTagged(std::string_view tag, std::string_view text);

  std::ostream& out_;
  TraceClock clock_;
  std::size_t depth_ = 0;
  std::string source_;
  std::map<std::string, std::vector<std::chrono::nanoseconds>, std::less<>> started_;
};

}  // namespace marlowick::cli
