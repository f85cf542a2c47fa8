/*
 * Keeps a test's trace as a list of lines and makes chosen calls throw instead. Every call of a
 * RecordingTracer ends in record, which checks the armed faults first and appends the line only
 * when none applies. Tracers built by the installed factory share one log, so both the lines and
 * the fault counts run across all of them.
 */
#include "support/recording_tracer.hpp"

#include "common/automation_error.hpp"
#include "diagnostics/trace.hpp"

namespace marlowick {

std::vector<std::string> TraceLog::lines() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const TraceLine& line : entries_) out.push_back(line.operation + "\t" + line.text);
  return out;
}

std::vector<std::string> TraceLog::texts(std::string_view operation) const {
  std::vector<std::string> out;
  for (const TraceLine& line : entries_) {
    if (line.operation == operation) out.push_back(line.text);
  }
  return out;
}

void TraceLog::failCall(std::string operation, int n, int32_t number, std::string text,
                        bool persistent) {
  faults_.push_back(Fault{std::move(operation), n, number, std::move(text), persistent});
}

void TraceLog::record(std::string_view operation, std::string_view text) {
  const Fault* hit = nullptr;
  for (Fault& fault : faults_) {
    if (!fault.operation.empty() && fault.operation != operation) continue;
    // Counting goes on after a hit, so a call failed by one fault still counts for the others:
    // with n = 1 and n = 2 armed on the same operation, the first two calls fail.
    ++fault.seen;
    bool fails = fault.persistent ? fault.seen >= fault.n : fault.seen == fault.n;
    if (fails && !hit) hit = &fault;
  }
  if (hit) {
    ++failed_;
    throw AutomationError(hit->number, hit->text);
  }
  entries_.push_back(TraceLine{std::string(operation), std::string(text)});
}

std::shared_ptr<TraceLog> installRecordingTracers(std::shared_ptr<TraceLog> log) {
  setTracerFactory(
      [log]() -> std::shared_ptr<HostTracer> { return std::make_shared<RecordingTracer>(log); });
  return log;
}

RecordingTracers::RecordingTracers() : previous_(tracerFactory()) {
  log_ = installRecordingTracers();
}

RecordingTracers::~RecordingTracers() {
  // Dropped explicitly because restoring the factory does not replace a tracer already held.
  gTracer.reset();
  setTracerFactory(std::move(previous_));
}

}  // namespace marlowick
