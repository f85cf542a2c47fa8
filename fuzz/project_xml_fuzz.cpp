// Project XML documents: text is either refused with an automation error or read into a project;
// a project written and read again is the same project, whether written fresh or into a copy of
// the document it was read from. The same means the same to the application: a value the reader
// leaves out and the writer spells as its default (a work resource's Type) is one model, so the
// projects are compared as the application holds them. A built-in field is written to its own
// element, never as an ExtendedAttribute (of a document written fresh: one read keeps its own).
// Opened as a file, straight into rows, the text gives the project it gives through its PROJECT
// object, or is refused as well.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>
#include "common/automation_error.hpp"
#include "fuzz_support.hpp"

#include "sim/formats/project_xml.hpp"
#include "sim/formats/world_json.hpp"
#include "sim/model/disk.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/world.hpp"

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

void noBuiltInExtendedAttribute(const std::string& written) {
  pugi::xml_document document;
  if (!document.load_string(written.c_str())) fuzz::fail("a written document is not XML", written);
  for (pugi::xpath_node row : document.select_nodes("//*[local-name()='ExtendedAttribute']")) {
    pugi::xml_node parent = row.node().parent();
    if (std::string_view(parent.name()) == "ExtendedAttributes") continue;  // definitions
    auto id = sim::parseFieldId(row.node().child_value("FieldID"));
    const sim::FieldInfo* field = id ? sim::fieldById(*id) : nullptr;
    fuzz::require(!field || field->custom, "a built-in field is written as an ExtendedAttribute",
                  written);
  }
}

// Where the text is put as a file: in memory, in a folder that exists (as a save checks).
const std::string& filePath() {
  static const std::string path = (std::filesystem::temp_directory_path() / "fuzz.xml").string();
  return path;
}

// The text opened as a file is: straight into rows. Null when refused; the refusal goes to *why.
nlohmann::json openedStraight(const std::string& text, std::string& why) {
  // The values skipped are named on standard error: kept out of the fuzzer's log.
  std::ostringstream named;
  struct Restore {
    std::streambuf* was;
    ~Restore() { std::cerr.rdbuf(was); }
  } restore{std::cerr.rdbuf(named.rdbuf())};
  try {
    std::shared_ptr<sim::World> world = sim::World::load(nlohmann::json::object());
    sim::State& state = world->state();
    state.disk = sim::memoryDisk();
    state.disk->writeWhole(filePath(), text);
    std::shared_ptr<sim::ProjectData> opened = sim::loadDocumentFile(state, filePath(), false);
    return sim::projectToJson(state, *opened, true);
  } catch (const AutomationError& e) {
    why = e.description();
    return nullptr;
  }
}

// Whether a file of the text is opened as project XML: not one of the application's own format
// (its first character other than white space '{'), nor refused as no text (NUL bytes outside
// UTF-16).
bool openedAsXml(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '{') return false;
  bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
  return utf16 || text.find('\0') == std::string_view::npos;
}

// The JSON object's project named as a file's is (its name and full name the file's).
nlohmann::json heldAsFile(nlohmann::json project) {
  project["fullName"] = filePath();
  project["name"] = "fuzz.xml";
  return held(project);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sim::XmlProject kept;
  try {
    kept = sim::parseProjectXmlKept(text, "fuzz.xml");
  } catch (const AutomationError& e) {
    // A document with faults of both kinds may be refused for another of them first.
    std::string why;
    fuzz::require(!openedAsXml(text) || openedStraight(text, why).is_null(),
                  "opened straight into rows, a refused document is opened", e.description());
    return 0;
  }
  if (openedAsXml(text)) {
    std::string why;
    const nlohmann::json straight = openedStraight(text, why);
    const nlohmann::json through = heldAsFile(kept.project);
    fuzz::require(straight == through,
                  "opened straight into rows, the document gives another project",
                  straight.dump() + "\n" + through.dump() + "\n" + why);
  }
  // Only what the application can take is ever saved (two rows of one UID, say, are refused).
  if (held(kept.project).is_null()) return 0;
  const std::string fresh = sim::formatProjectXml(kept.project);
  readsBackTheSame(kept.project, fresh, "written fresh");
  noBuiltInExtendedAttribute(fresh);
  readsBackTheSame(kept.project, sim::formatProjectXml(kept.project, kept.source.get()),
                   "written into its source");
  return 0;
}
