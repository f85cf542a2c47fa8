#include "diagnostics/trace.hpp"

#include "diagnostics/host_tracer.hpp"

namespace marlowick {

thread_local std::shared_ptr<HostTracer> gTracer;

namespace {
TracerFactory& factorySlot() {
  static TracerFactory factory;
  return factory;
}
}  // namespace

void setTracerFactory(TracerFactory factory) { factorySlot() = std::move(factory); }
const TracerFactory& tracerFactory() { return factorySlot(); }

void StartTracer(const std::string& source) {
  if (!tracerFactory()) {
    gTracer.reset();  // released, not stopped
    return;
  }
  // Created first: when creation fails, the object held so far stays. Otherwise it is released
  // (not stopped) by the assignment.
  std::shared_ptr<HostTracer> created = tracerFactory()();
  gTracer = std::move(created);
  if (gTracer) gTracer->StartTrace(source);
}

void StopTracer() {
  if (!gTracer) return;
  // Keep the object alive through its own StopTrace, then drop it even when that call fails.
  std::shared_ptr<HostTracer> tracer = gTracer;
  struct Release {
    ~Release() { gTracer.reset(); }
  } release;
  tracer->StopTrace();
}

void Trace(int32_t level, const std::string& text) {
  if (!gTracer) return;
  std::shared_ptr<HostTracer> t = gTracer;
  switch (level) {
    case TraceDebug:
      t->WriteDebug(text);
      break;
    case TraceError:
      t->WriteError(text);
      break;
    case TraceFatal:
      t->WriteFatal(text);
      break;
    case TraceIn:
      t->WriteIn(text);
      break;
    case TraceInfo:
      t->WriteInfo(text);
      break;
    case TraceOut:
      t->WriteOut(text);
      break;
    case TraceWarning:
      t->WriteWarning(text);
      break;
    default:
      break;
  }
}

void BeginTiming(const std::string& label) {
  if (std::shared_ptr<HostTracer> t = gTracer) t->BeginTiming(label);
}

void EndTiming(const std::string& label) {
  if (std::shared_ptr<HostTracer> t = gTracer) t->EndTiming(label);
}

}  // namespace marlowick
