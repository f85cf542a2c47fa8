#pragma once
// RecordingTracer: a trace object for tests. Every call becomes a line {operation, text} of a
// TraceLog; several tracers can share one log, so the trace of two Integration objects reads in
// call order. The log can also be told to fail chosen calls, the way a failing host trace object
// would: the call throws AutomationError(number, text) and is not recorded.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/line_tracer.hpp"

namespace marlowick {

struct TraceLine {
  std::string operation;  // "StartTrace", "WriteIn", ..., "WriteDebug"
  std::string text;       // empty for StopTrace
  bool operator==(const TraceLine&) const = default;
};

class TraceLog {
 public:
  // The recorded lines in call order.
  const std::vector<TraceLine>& entries() const { return entries_; }
  // Each line as "OPERATION<TAB>TEXT", e.g. "WriteIn\tIntegration.CADintegr2_Open",
  // "StopTrace\t".
  std::vector<std::string> lines() const;
  // The texts of the recorded calls of one operation, in order.
  std::vector<std::string> texts(std::string_view operation) const;
  void clear() { entries_.clear(); }

  // Fails the n-th call (from 1, counted from now) of the operation, or of any operation when
  // operation is empty. With persistent set, that call and every later matching call fail.
  // Several failures can be armed at once; the first that matches a call applies.
  void failCall(std::string operation, int n, int32_t number, std::string text,
                bool persistent = false);
  // Removes every armed failure.
  void clearFailures() { faults_.clear(); }
  // How many calls have failed by an armed failure so far.
  int failedCalls() const { return failed_; }

  // Used by RecordingTracer: records the call or throws the armed failure.
  void record(std::string_view operation, std::string_view text);

 private:
  struct Fault {
    std::string operation;
    int n;
    int32_t number;
    std::string text;
    bool persistent;
    int seen = 0;
  };
  std::vector<TraceLine> entries_;
  std::vector<Fault> faults_;
  int failed_ = 0;
};

class RecordingTracer : public LineTracer {
 public:
  explicit RecordingTracer(std::shared_ptr<TraceLog> log) : log_(std::move(log)) {}
  const std::shared_ptr<TraceLog>& log() const { return log_; }

 protected:
  void line(std::string_view operation, const std::string& text) override {
    log_->record(operation, text);
  }

 private:
  std::shared_ptr<TraceLog> log_;
};

// Installs a tracer factory (setTracerFactory) that creates a RecordingTracer over log for every
// StartTracer. Returns log.
std::shared_ptr<TraceLog> installRecordingTracers(
    std::shared_ptr<TraceLog> log = std::make_shared<TraceLog>());

// For a test's scope: installs recording tracers over a fresh log and, on leaving, drops the
// held trace object (without stopping it) and restores the factory that was installed before.
class RecordingTracers {
 public:
  RecordingTracers();
  ~RecordingTracers();
  RecordingTracers(const RecordingTracers&) = delete;
  RecordingTracers& operator=(const RecordingTracers&) = delete;

  TraceLog& log() const { return *log_; }
  const std::shared_ptr<TraceLog>& sharedLog() const { return log_; }
  std::vector<std::string> lines() const { return log_->lines(); }

 private:
  std::shared_ptr<TraceLog> log_;
  TracerFactory previous_;
};

}  // namespace marlowick
