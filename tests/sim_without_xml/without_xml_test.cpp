// The document files of a simulated application built without the project XML format (as the
// Windows build, which has no pugixml): its own format works, project XML is refused by name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "common/automation_error.hpp"
#include "sim/formats/document_file.hpp"

namespace marlowick::sim {
namespace {

namespace fs = std::filesystem;

std::string failure(auto&& call) {
  try {
    call();
  } catch (const AutomationError& e) {
    return std::to_string(e.number()) + " " + e.description();
  }
  return "";
}

TEST(WithoutXml, ProjectXmlIsRefusedByNameAndTheOwnFormatWorks) {
  EXPECT_FALSE(projectXmlSupported());
  fs::path dir = fs::temp_directory_path() / ("without_xml_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string fixture = std::string(MARLOWICK_FIXTURES) + "/mspdi/mspdirelations.xml";
  EXPECT_EQ(failure([&] { readDocumentFile(fixture); }),
            "1004 cannot take " + fixture +
                ": this build of the simulated application has no project XML format; save as "
                ".mpp instead");
  nlohmann::json project = {{"tasks", {{{"uid", 1}, {"name", "A"}}}}};
  std::string xml = (dir / "p.xml").string();
  EXPECT_EQ(failure([&] { writeDocumentFile(project, nullptr, xml); }),
            "1004 cannot write " + xml +
                ": this build of the simulated application has no project XML format; save as "
                ".mpp instead");
  EXPECT_FALSE(fs::exists(xml));
  std::string own = (dir / "p.mpp").string();
  writeDocumentFile(project, nullptr, own);
  EXPECT_EQ(readDocumentFile(own).project["tasks"], project["tasks"]);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace marlowick::sim
