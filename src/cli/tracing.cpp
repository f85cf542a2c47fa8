/*
 * Opens the requested trace outputs once, up front, and returns a factory that connects each new
 * trace object to them.
 */
#include "cli/tracing.hpp"

#include <memory>
#include <vector>

#include "cli/fan_out_tracer.hpp"
#include "cli/file_tracer.hpp"
#include "cli/pretty_tracer.hpp"
#include "cli/script.hpp"
#include "common/automation_error.hpp"

namespace marlowick::cli {

TracerFactory makeTracers(const std::optional<std::string>& traceFile, std::ostream* pretty) {
  std::shared_ptr<TraceSink> sink;
  if (traceFile) {
    try {
      sink = TraceSink::openFile(*traceFile);
    } catch (const AutomationError&) {
      throw FileError("cannot write the trace file " + *traceFile);
    }
  }
  if (!sink && !pretty) return {};
  // The sink is shared by all tracers made here, whereas pretty is a bare pointer: its stream must
  // outlive the factory.
  return [sink, pretty]() -> std::shared_ptr<HostTracer> {
    std::vector<std::shared_ptr<HostTracer>> targets;
    if (sink) targets.push_back(std::make_shared<FileTracer>(sink));
    if (pretty) targets.push_back(std::make_shared<PrettyTracer>(*pretty));
    // The check above guarantees at least one target.
    if (targets.size() == 1) return targets.front();
    return std::make_shared<FanOutTracer>(std::move(targets));
  };
}

}  // namespace marlowick::cli
