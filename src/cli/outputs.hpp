#pragma once
// The files a run writes (--trace, --state), checked before anything runs: a run whose results
// cannot be kept is refused rather than run for nothing, and no output may overwrite an input.
#include "cli/arguments.hpp"

namespace marlowick::cli {

// UsageError when an output is the script, the world file or the other output; FileError when an
// output cannot be written ("cannot write x/state.json: No such file or directory"). An existing
// file is not changed: the trace file is truncated when the run starts, the state file written
// when it ends.
void checkOutputs(const Options& options);

}  // namespace marlowick::cli
