#pragma once
// The trace channel: forwards lines and timings to gTracer; everything is skipped without one.
#include <cstdint>
#include <memory>
#include <string>

namespace marlowick {

class HostTracer;

// The trace object of the thread, shared by every Integration object created on it; none until
// StartTracer.
extern thread_local std::shared_ptr<HostTracer> gTracer;

enum TraceLevel : int32_t {
  TraceDebug = 0,
  TraceError = 1,
  TraceFatal = 2,
  TraceIn = 3,
  TraceInfo = 4,
  TraceOut = 5,
  TraceWarning = 6,
};

// A new trace object replaces any held (the old one is released without being stopped), then
// StartTrace(source) is called on it. When creation fails, the error is raised and the object held
// so far stays; without a tracer factory the process holds none.
void StartTracer(const std::string& source);
// StopTrace on the held object, then release it.
void StopTracer();
// The operation of the level with the text unchanged; a level outside 0..6 does nothing.
void Trace(int32_t level, const std::string& text);
void BeginTiming(const std::string& label);
void EndTiming(const std::string& label);

}  // namespace marlowick
