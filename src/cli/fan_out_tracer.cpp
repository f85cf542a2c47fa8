/*
 * Keeps the tracers that are not null and catches what each one throws, so that the loop still
 * reaches the next.
 */
#include "cli/fan_out_tracer.hpp"

#include <exception>

namespace marlowick::cli {

FanOutTracer::FanOutTracer(std::vector<std::shared_ptr<HostTracer>> targets) {
  for (auto& target : targets) {
    if (target) targets_.push_back(std::move(target));
  }
}

void FanOutTracer::line(std::string_view operation, const std::string& text) {
  std::exception_ptr first;
  for (const auto& target : targets_) {
    try {
      callTraceOperation(*target, operation, text);
    } catch (...) {
      // Later failures are dropped; one exception can be rethrown.
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace marlowick::cli
