// Worlds as users write them: a world is either refused with a message naming the place, or
// loaded; a loaded world saved and loaded again saves the same. What the application holds it
// takes back: every project saves as project XML (units that are an integral Double, say), the
// summary task takes its own name again (a document ID longer than a task name), and every task
// its own start and finish as the application shows them (the last day dates reach). Its Gantt
// chart is UTF-8 whatever its texts hold, and a world compared with itself has no changes. Read
// from its text, each project's tasks one at a time, it is the world of its tree.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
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

// The world read from its text (its tasks one at a time): what it saves, or how it is refused.
std::string fromText(std::string_view text) {
  try {
    return sim::World::loadText(text, kBaseDir)->save().dump();
  } catch (const input::JsonError& e) {
    return std::string("no JSON: ") + e.what();
  } catch (const std::invalid_argument& e) {
    return std::string("refused: ") + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string readFromText = fromText(text);
  auto readAlike = [&](const std::string& fromTree) {
    fuzz::require(readFromText == fromTree, "a world read from its text is not that of its tree",
                  readFromText + "\n" + fromTree);
  };
  nlohmann::json json;
  try {
    json = input::parseJson(text);
  } catch (const input::JsonError& e) {
    readAlike(std::string("no JSON: ") + e.what());
    return 0;
  }
  std::shared_ptr<sim::World> world;
  try {
    world = sim::World::load(json, kBaseDir);
  } catch (const std::invalid_argument& e) {
    readAlike(std::string("refused: ") + e.what());
    return 0;
  }
  const nlohmann::json saved = world->save();
  readAlike(saved.dump());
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
