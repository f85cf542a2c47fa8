#pragma once
// What a run reports besides its answers: --diff (the changes the run made to the schedules) and
// --gantt (a picture of the schedules after the run, its changes marked), and the dry run
// (--dry-run: the application's files kept in memory, so the run changes no file).
#include <optional>
#include <ostream>

#include "cli/arguments.hpp"
#include "cli/schedule_diff.hpp"

namespace marlowick::sim {
class World;
}

namespace marlowick::cli {

class RunReports {
 public:
  // Before the first call: a dry run moves the world's files into memory; a diff or a picture
  // takes the snapshot of before.
  RunReports(const Options& options, sim::World& world, std::ostream& err);
  // After the last call (objects released): writes the reports asked for. FileError when a file
  // cannot be written.
  void write(sim::World& world);

 private:
  const Options& options_;
  std::ostream& err_;
  std::optional<ScheduleSnapshot> before_;
};

}  // namespace marlowick::cli
