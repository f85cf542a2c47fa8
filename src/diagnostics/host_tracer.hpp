#pragma once
// HostTracer: the host's trace object. Thirteen operations in interface order (positions 6 and 7
// are never called). A failing call throws AutomationError with the tracer's number and text.
#include <functional>
#include <memory>
#include <string>

namespace marlowick {

class HostTracer {
 public:
  virtual ~HostTracer() = default;
  virtual void StartTrace(const std::string& source) = 0;  // 1
  virtual void StopTrace() = 0;                            // 2
  virtual void WriteIn(const std::string& text) = 0;       // 3
  virtual void WriteInfo(const std::string& text) = 0;     // 4
  virtual void WriteOut(const std::string& text) = 0;      // 5
  virtual void Reserved6() {}                              // 6, not called
  virtual void Reserved7() {}                              // 7, not called
  virtual void WriteError(const std::string& text) = 0;    // 8
  virtual void WriteWarning(const std::string& text) = 0;  // 9
  virtual void BeginTiming(const std::string& label) = 0;  // 10
  virtual void EndTiming(const std::string& label) = 0;    // 11
  virtual void WriteFatal(const std::string& text) = 0;    // 12
  virtual void WriteDebug(const std::string& text) = 0;    // 13
};

// Creates the trace object for StartTracer. The embedding program installs one; with none, the
// component traces nothing. The factory may throw AutomationError (creation failed).
using TracerFactory = std::function<std::shared_ptr<HostTracer>()>;
void setTracerFactory(TracerFactory factory);
const TracerFactory& tracerFactory();

}  // namespace marlowick
