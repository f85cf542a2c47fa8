#pragma once
// LineTracer: a trace object whose every operation is one line, the operation's name and its
// text ("WriteIn", "Integration.CADintegr2_Open"; StopTrace has an empty text). The command-line
// host's file tracer and fan-out and the tests' recording tracer are such tracers, so it stays in
// the library beside HostTracer.
#include <string>
#include <string_view>

#include "diagnostics/host_tracer.hpp"

namespace marlowick {

class LineTracer : public HostTracer {
 public:
  void StartTrace(const std::string& source) override { line("StartTrace", source); }
  void StopTrace() override { line("StopTrace", ""); }
  void WriteIn(const std::string& text) override { line("WriteIn", text); }
  void WriteInfo(const std::string& text) override { line("WriteInfo", text); }
  void WriteOut(const std::string& text) override { line("WriteOut", text); }
  void WriteError(const std::string& text) override { line("WriteError", text); }
  void WriteWarning(const std::string& text) override { line("WriteWarning", text); }
  void BeginTiming(const std::string& label) override { line("BeginTiming", label); }
  void EndTiming(const std::string& label) override { line("EndTiming", label); }
  void WriteFatal(const std::string& text) override { line("WriteFatal", text); }
  void WriteDebug(const std::string& text) override { line("WriteDebug", text); }

 protected:
  virtual void line(std::string_view operation, const std::string& text) = 0;
};

// Calls the operation of that name on a trace object (the inverse of LineTracer); an unknown
// name does nothing.
void callTraceOperation(HostTracer& tracer, std::string_view operation, const std::string& text);

}  // namespace marlowick
