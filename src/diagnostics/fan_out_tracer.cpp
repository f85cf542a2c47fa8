/*
 * Passes each trace call on to a list of targets, one after another on the calling thread. The
 * constructor fixes the list, and the trace methods wrap their call in a lambda for forward, which
 * alone handles iteration and failures.
 */
#include "diagnostics/fan_out_tracer.hpp"

#include <exception>

namespace marlowick {

FanOutTracer::FanOutTracer(std::vector<std::shared_ptr<HostTracer>> targets) {
  for (auto& target : targets) {
    // Null targets are dropped here, so forward can dereference without a test.
    if (target) targets_.push_back(std::move(target));
  }
}

template <class Call>
void FanOutTracer::forward(Call&& call) {
  std::exception_ptr first;
  for (const auto& target : targets_) {
    try {
      call(*target);
    } catch (...) {
      // Later failures are swallowed: if the second and third of three targets throw, all three
      // are called and the second's exception is raised.
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void FanOutTracer::StartTrace(const std::string& source) {
  // Capturing by reference is enough, since forward finishes with the lambda before it returns.
  forward([&](HostTracer& t) { t.StartTrace(source); });
}
void FanOutTracer::StopTrace() {
  forward([](HostTracer& t) { t.StopTrace(); });
}
void FanOutTracer::WriteIn(const std::string& text) {
  forward([&](HostTracer& t) { t.WriteIn(text); });
}
void FanOutTracer::WriteInfo(const std::string& text) {
  forward([&](HostTracer& t) { t.WriteInfo(text); });
}
void FanOutTracer::WriteOut(const std::string& text) {
  forward([&](HostTracer& t) { t.WriteOut(text); });
}
void FanOutTracer::WriteError(const std::string& text) {
  forward([&](HostTracer& t) { t.WriteError(text); });
}
void FanOutTracer::WriteWarning(const std::string& text) {
  forward([&](HostTracer& t) { t.WriteWarning(text); });
}
void FanOutTracer::BeginTiming(const std::string& label) {
  forward([&](HostTracer& t) { t.BeginTiming(label); });
}
void FanOutTracer::EndTiming(const std::string& label) {
  forward([&](HostTracer& t) { t.EndTiming(label); });
}
void FanOutTracer::WriteFatal(const std::string& text) {
  forward([&](HostTracer& t) { t.WriteFatal(text); });
}
void FanOutTracer::WriteDebug(const std::string& text) {
  forward([&](HostTracer& t) { t.WriteDebug(text); });
}

}  // namespace marlowick
