// The simulated application built without the project XML format (MARLOWICK_SIM_XML off, as the
// Windows build that has no pugixml): every document of that format is refused by name.
#include "common/automation_error.hpp"
#include "sim/formats/project_xml.hpp"

namespace marlowick::sim {
namespace {

constexpr int32_t kFileError = 1004;

[[noreturn]] void absent(const std::string& subject) {
  throw AutomationError(kFileError, "cannot take " + subject +
                                        ": this build of the simulated application has no "
                                        "project XML format; save as .mpp instead");
}

}  // namespace

bool projectXmlSupported() { return false; }

nlohmann::json parseProjectXml(std::string_view) { absent("the text"); }
std::string formatProjectXml(const nlohmann::json&) { absent("the project"); }
XmlProject parseProjectXmlKept(std::string, const std::string& subject) { absent(subject); }
XmlProject readProjectXmlInto(std::string, const std::string& subject, XmlProjectSink&) {
  absent(subject);
}
std::string formatProjectXml(const nlohmann::json&, const xml::Document*) { absent("the project"); }
TextProducer projectXmlText(nlohmann::json&&, const xml::Document*) { absent("the project"); }
TextProducer projectXmlText(const State&, const ProjectData&, const nlohmann::json&) {
  absent("the project");
}
nlohmann::json readProjectXml(const std::string& path) { absent(path); }
Calendar projectCalendar(const xml::Document&) { return Calendar::standard(); }

}  // namespace marlowick::sim
