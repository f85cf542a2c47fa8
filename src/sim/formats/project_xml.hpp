#pragma once
// Project XML documents (the application's XML interchange format, namespace
// http://schemas.microsoft.com/project) read into and written from the PROJECT object of the
// world format (docs/world-format.md). The format is built with pugixml; without it
// (MARLOWICK_SIM_XML off) every function here raises the file error saying so.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/model/calendar.hpp"
#include "sim/model/disk.hpp"

namespace marlowick::sim {

namespace xml {
struct Document;  // a parsed document (xml_document.hpp)
}
class State;
struct ProjectData;

// False when the simulated application is built without the XML format.
bool projectXmlSupported();

// The PROJECT object for a document. Keys the format has no place for are absent; custom-field
// titles defined in the document come back under "fieldTitles" (field id text -> title).
// Throws AutomationError for text that is not such a document.
nlohmann::json parseProjectXml(std::string_view xml);
// The document text for a PROJECT object ("fieldTitles" included when present). Custom document
// properties have no place in the format and are not written.
std::string formatProjectXml(const nlohmann::json& project);

// A document read with the parsed document kept, so that saving the project writes back what the
// application does not model. The subject names the document in errors.
struct XmlProject {
  nlohmann::json project;
  std::shared_ptr<const xml::Document> source;
  // The values the document holds that no field can take, each named with the document, its
  // line and element: they are left out of the project (and kept in the document).
  std::vector<std::string> skipped;
};
XmlProject parseProjectXmlKept(std::string text, const std::string& subject);
// The same handing each value to the sink as the document is walked (project_xml_sink.hpp), with
// no PROJECT object: "project" comes back empty. What the sink raises goes through.
class XmlProjectSink;
XmlProject readProjectXmlInto(std::string text, const std::string& subject, XmlProjectSink& sink);
// The project written into a copy of the document it was opened from (none: a new document).
std::string formatProjectXml(const nlohmann::json& project, const xml::Document* source);
// The same for saving large projects: the document is built here (raising what formatting
// raises) and the project's values let go; the producer puts out its text piece by piece.
TextProducer projectXmlText(nlohmann::json&& project, const xml::Document* source);
// The same for a project of the State, into a copy of the document it was opened from: its
// values are head (projectHead, as a file holds them), its tasks and assignments are taken
// straight from the project's rows one at a time (its resources each made the row of a PROJECT
// object while it is written), with no PROJECT object of the whole project. The producer holds
// neither.
TextProducer projectXmlText(const State& state, const ProjectData& project,
                            const nlohmann::json& head);

// The calendar of the project a document holds (the standard one without the XML format).
Calendar projectCalendar(const xml::Document& document);

// The same through files: reading sets "fullName" to the path. Throws AutomationError when the
// file cannot be read or written.
nlohmann::json readProjectXml(const std::string& path);
void writeProjectXml(const nlohmann::json& project, const std::string& path);

}  // namespace marlowick::sim
