// Project XML documents: text is either refused with an automation error or read into a project;
// a project written and read again is the same project, whether written fresh or into a copy of
// the document it was read from. The same means the same to the application: a value the reader
// leaves out and the writer spells as its default (a work resource's Type) is one model, so the
// projects are compared as the application holds them.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/automation_error.hpp"
#include "fuzz_support.hpp"
#include "sim/formats/project_xml.hpp"
#include "sim/model/world.hpp"
#include "sim/formats/world_json.hpp"

namespace {

using namespace marlowick;

// The project as the application holds it once it opened the document (the PROJECT object it
// saves), or null when the application cannot take it.
nlohmann::json held(const nlohmann::json& project) {
  try {
    std::shared_ptr<sim::World> world = sim::World::load(nlohmann::json::object());
    std::shared_ptr<sim::ProjectData> opened = sim::addDocument(world->state(), project, false);
    return sim::projectToJson(world->state(), *opened, true);
  } catch (const AutomationError&) {
    return nullptr;
  }
}

void readsBackTheSame(const nlohmann::json& project, const std::string& written,
                      std::string_view how) {
  nlohmann::json again;
  try {
    again = sim::parseProjectXml(written);
  } catch (const AutomationError& e) {
    fuzz::fail(std::string(how) + ": the written document is refused",
               e.description() + "\n" + written);
  }
  if (again == project) return;
  const nlohmann::json before = held(project);
  const nlohmann::json after = held(again);
  fuzz::require(before == after, std::string(how) + ": the document reads back another project",
                before.dump() + "\n" + after.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sim::XmlProject kept;
  try {
    kept = sim::parseProjectXmlKept(text, "fuzz.xml");
  } catch (const AutomationError&) {
    return 0;
  }
  // Only what the application can take is ever saved (two rows of one UID, say, are refused).
  if (held(kept.project).is_null()) return 0;
  readsBackTheSame(kept.project, sim::formatProjectXml(kept.project), "written fresh");
  readsBackTheSame(kept.project, sim::formatProjectXml(kept.project, kept.source.get()),
                   "written into its source");
  return 0;
}
