#pragma once
// Project XML documents (the application's XML interchange format, namespace
// http://schemas.microsoft.com/project) read into and written from the PROJECT object of the
// world format (docs/world-format.md). Whatever the file's extension, documents are this format.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace marlowick::sim {

// The PROJECT object for a document. Keys the format has no place for are absent; custom-field
// titles defined in the document come back under "fieldTitles" (field id text -> title).
// Throws AutomationError for text that is not such a document.
nlohmann::json parseProjectXml(std::string_view xml);
// The document text for a PROJECT object ("fieldTitles" included when present).
std::string formatProjectXml(const nlohmann::json& project);

// The same through files: reading sets "fullName" to the path. Throws AutomationError when the
// file cannot be read or written.
nlohmann::json readProjectXml(const std::string& path);
void writeProjectXml(const nlohmann::json& project, const std::string& path);

}  // namespace marlowick::sim
