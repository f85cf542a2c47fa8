/*
 * Compares the schedules before and after a run: the constructor takes the first snapshot, and
 * write takes the second and turns the pair into a diff, a chart or both. A diff file of "-" means
 * readable text on the error stream, otherwise one JSON object per line in a file.
 */
#include "cli/run_reports.hpp"

#include <string>

#include "cli/gantt_svg.hpp"
#include "cli/script.hpp"
#include "common/automation_error.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/model/state.hpp"
#include "sim/model/world.hpp"

namespace marlowick::cli {
namespace {

// A report replaces its file whole, as the state does.
void writeReport(const std::string& path, const std::string& text) {
  try {
    sim::writeFileAtomically(path, text);
  } catch (const AutomationError& e) {
    throw FileError(e.description());
  }
}

std::string jsonLines(const std::vector<OrderedJson>& lines) {
  std::string text;
  for (const OrderedJson& line : lines) {
    // Invalid UTF-8 is replaced here; the default handler would throw.
    text += line.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    text += '\n';
  }
  return text;
}

}  // namespace

// Keeps references to options and err, so both must outlive this object.
RunReports::RunReports(const Options& options, sim::World& world, std::ostream& err)
    : options_(options), err_(err) {
  if (options.dryRun) world.state().disk = sim::memoryDisk();
  if (options.diffFile || options.ganttFile) before_ = takeSnapshot(world.state());
}

void RunReports::write(sim::World& world) {
  if (!before_) return;
  const ScheduleSnapshot after = takeSnapshot(world.state());
  if (options_.diffFile) {
    const std::vector<OrderedJson> changes = diffSnapshots(*before_, after);
    if (*options_.diffFile == "-") {
      for (const OrderedJson& change : changes) err_ << readableChange(change) << '\n';
      err_ << std::flush;
    } else {
      writeReport(*options_.diffFile, jsonLines(changes));
    }
  }
  if (options_.ganttFile) {
    writeReport(*options_.ganttFile, ganttSvg(chartedProjects(*before_, after)));
  }
}

}  // namespace marlowick::cli
