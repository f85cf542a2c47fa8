#pragma once
// The trace objects of a run, as the command line asks for them: every trace object created
// during the run writes to one trace file (in call order) and/or as a readable tree to a stream.
#include <optional>
#include <ostream>
#include <string>

#include "diagnostics/host_tracer.hpp"

namespace marlowick::cli {

// Opens (creates or truncates) the trace file; FileError when it cannot be written. An empty
// factory when neither output is asked for.
TracerFactory makeTracers(const std::optional<std::string>& traceFile, std::ostream* pretty);

}  // namespace marlowick::cli
