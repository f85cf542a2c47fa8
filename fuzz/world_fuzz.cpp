// Worlds as users write them: a world is either refused with a message naming the place, or
// loaded; a loaded world saved and loaded again saves the same. What the application holds it
// takes back: every project saves as project XML (units that are an integral Double, say), the
// summary task takes its own name again (a document ID longer than a task name), and every task
// its own start and finish as the application shows them (the last day dates reach). Its Gantt
// chart is UTF-8 whatever its texts hold, and a world compared with itself has no changes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "cli/gantt_svg.hpp"
#include "cli/schedule_diff.hpp"
#include "common/automation_error.hpp"
#include "common/utf8.hpp"
#include "fuzz_support.hpp"
#include "input/json_text.hpp"
#include "sim/formats/project_xml.hpp"
#include "sim/formats/world_json.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/row_fields.hpp"
#include "sim/model/world.hpp"

namespace {

using namespace marlowick;

// Relative "file" paths are taken from a folder that does not exist.
constexpr const char* kBaseDir = "/nonexistent/marlowick-fuzz";

void takesBackWhatItHolds(sim::State& state) {
  for (const auto& project : state.projects) {
    if (sim::projectXmlSupported()) {
      try {
        sim::parseProjectXml(sim::formatProjectXml(sim::projectToJson(state, *project, true)));
      } catch (const AutomationError& e) {
        fuzz::fail("a project does not save as project XML", e.description());
      }
    }
    try {
      sim::setTaskName(*project->summary, project->summary->name);
      for (const auto& task : project->tasks) {
        if (task->blank) continue;
        sim::toTaskDate(Variant(sim::formatAppDate(task->start)), false);
        sim::toTaskDate(Variant(sim::formatAppDate(task->finish)), true);
      }
    } catch (const AutomationError& e) {
      fuzz::fail("a value the application holds is refused when given back", e.description());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json json;
  try {
    json = input::parseJson(text);
  } catch (const input::JsonError&) {
    return 0;
  }
  std::shared_ptr<sim::World> world;
  try {
    world = sim::World::load(json, kBaseDir);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const nlohmann::json saved = world->save();
  std::shared_ptr<sim::World> again;
  try {
    again = sim::World::load(saved, kBaseDir);
  } catch (const std::invalid_argument& e) {
    fuzz::fail("a saved world is refused", std::string(e.what()) + "\n" + saved.dump());
  }
  const nlohmann::json resaved = again->save();
  fuzz::require(saved == resaved, "a saved world loads to another state",
                saved.dump() + "\n" + resaved.dump());

  const cli::ScheduleSnapshot snapshot = cli::takeSnapshot(world->state());
  fuzz::require(cli::diffSnapshots(snapshot, snapshot).empty(), "a world differs from itself",
                saved.dump());
  const std::string svg = cli::ganttSvg(cli::chartedProjects(snapshot, snapshot));
  fuzz::require(invalidUtf8(svg) == std::string::npos, "the chart is not UTF-8", saved.dump());
  takesBackWhatItHolds(world->state());
  return 0;
}
