#pragma once
// Project documents as files, in the application's two formats: project XML for a file name
// ending in ".xml" (any letter case), and the simulated application's own format, the world
// format's PROJECT object as JSON, for every other name (".mpp", ".mpd"). Opening goes by the
// file's content, not its name. Every failure is the file error (1004) naming the file.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sim/formats/project_xml.hpp"
#include "sim/model/disk.hpp"

namespace marlowick::sim {

// Whether a save to this path writes project XML.
bool isXmlFileName(const std::string& path);

// The PROJECT object of the file, with "fullName" the path and "name" its last part; for project
// XML also the parsed document.
// With rows given, a project XML file is read into them instead, and its "project" is null.
XmlProject readDocumentFile(const std::string& path, Disk& disk = *localDisk(),
                            XmlProjectSink* rows = nullptr);
// Writes the PROJECT object in the format of the file name; project XML into a copy of source
// when there is one. The object is taken (moved in, it is not copied) and let go as soon as it
// has been turned into the document.
void writeDocumentFile(nlohmann::json project, const xml::Document* source, const std::string& path,
                       Disk& disk = *localDisk());
// The project's values as the file of that name holds them: its name the file's last part, no
// full name and no window.
void nameForFile(nlohmann::json& project, const std::string& path);
// The project XML text text() gives, as the file (refused by name in a build without the format,
// before text() is called).
void writeXmlDocumentFile(const std::string& path, Disk& disk,
                          const std::function<TextProducer()>& text);

// The text as the whole content of the file, or the old content left whole: written to a
// temporary file beside it, flushed to disk, and renamed over it. The text is written in chunks of
// kWriteChunk bytes, and afterChunk (when given) is called with the bytes written after each: a
// test stops a save there, by killing the process or raising.
inline constexpr size_t kWriteChunk = size_t{1} << 20;
void writeFileAtomically(const std::string& path, std::string_view text,
                         const std::function<void(size_t)>& afterChunk = {});
// The same for the text the producer puts out piece by piece, written as it comes.
void writeFileAtomically(const std::string& path, const TextProducer& produce);

}  // namespace marlowick::sim
