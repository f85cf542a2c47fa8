// A world's project XML "file" is read straight into rows when the keys given beside it replace
// nothing the document holds; a key that does replace one reads the document through its
// PROJECT object. Both must give the same world, name the same skipped values and refuse the
// same worlds with the same message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "sim/model/state.hpp"
#include "sim/model/world.hpp"

namespace marlowick::sim {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Loaded {
  std::string world;    // the world saved, or the refusal
  std::string skipped;  // what loading wrote to standard error
};

Loaded load(const json& world) {
  Loaded out;
  ::testing::internal::CaptureStderr();
  try {
    std::shared_ptr<World> loaded = World::load(world);
    out.world = loaded->save().dump();
    // A saved world leaves out the titles a project holds as the world does.
    for (const auto& p : loaded->state().projects) out.world += "\n" + json(p->fieldTitles).dump();
  } catch (const std::invalid_argument& e) {
    out.world = std::string("refused: ") + e.what();
  }
  out.skipped = ::testing::internal::GetCapturedStderr();
  return out;
}

// The world as given, and with its project `index` read through the PROJECT object: given its
// own name, which replaces the document's name by the same.
void expectAlike(json world, size_t index = 0) {
  Loaded straight = load(world);
  json& project = world["projects"][index];
  project["name"] = fs::path(project["file"].get<std::string>()).filename().string();
  Loaded through = load(world);
  EXPECT_EQ(straight.world, through.world);
  EXPECT_EQ(straight.skipped, through.skipped);
}

TEST(WorldFileRows, EveryFixtureLoadsAsThroughItsProjectObject) {
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(std::string(MARLOWICK_FIXTURES) + "/mspdi")) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().string());
    expectAlike({{"projects", {{{"file", entry.path().string()}}}}});
    ++files;
  }
  EXPECT_GT(files, 10u);
}

class WorldFileRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("world_file_rows_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string write(const std::string& name, const std::string& body) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary)
        << "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
        << body << "\n</Project>\n";
    return path;
  }
  fs::path dir;
};

const char* const kPlan =
    "<Title>Plan title</Title>"
    "<ExtendedAttributes><ExtendedAttribute><FieldID>188743731</FieldID><Alias>Code</Alias>"
    "</ExtendedAttribute></ExtendedAttributes>"
    "<Tasks><Task><UID>1</UID><Name>A</Name></Task>"
    "<Task><UID>2</UID><Name>B</Name><PredecessorLink><PredecessorUID>1</PredecessorUID>"
    "</PredecessorLink><PredecessorLink><PredecessorUID>9</PredecessorUID></PredecessorLink>"
    "<Priority>x</Priority></Task>"
    "<Task><UID>3</UID><Name>Sub</Name><IsSubproject>1</IsSubproject>"
    "<SubprojectName>Other.mpp</SubprojectName></Task></Tasks>"
    "<Resources><Resource><UID>1</UID><Name>Ann</Name></Resource></Resources>"
    "<Assignments><Assignment><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID>"
    "<Units>0.5</Units></Assignment></Assignments>";

// The keys a world may give beside the file, with the world's titles and the project the
// document inserts, in either order among the projects.
TEST_F(WorldFileRowsTest, KeysBesideTheFileAreTakenAsThroughTheProjectObject) {
  const std::string plan = write("plan.xml", kPlan);
  const json other = {{"name", "Other.mpp"}, {"window", false}};
  const json cases[] = {
      {{"projects", {{{"file", plan}}, other}}},
      {{"projects", {other, {{"file", plan}}}}},
      {{"projects",
        {{{"file", plan},
          {"fullName", "/data/Renamed.xml"},
          {"properties", {{{"name", "Client"}, {"value", "C"}}}},
          {"nextTaskUid", 40},
          {"nextResourceUid", 7}},
         other}},
       {"fieldTitles", {{"188743731", "World's"}, {"188743732", "Second"}}},
       {"active", "/data/Renamed.xml"}},
      {{"projects", {{{"file", plan}}, other}}, {"selection", {{"tasks", {{"plan.xml", 2}}}}}},
  };
  for (const json& world : cases) {
    SCOPED_TRACE(world.dump());
    expectAlike(world, world["projects"][0].contains("file") ? 0 : 1);
  }
}

// A document the world refuses is named at the first fault in the world's order, whatever the
// order in which the rows would meet them: its resources before its tasks.
TEST_F(WorldFileRowsTest, RefusalsNameTheSamePlace) {
  const std::string twice =
      write("twice.xml",
            "<Tasks><Task><UID>1</UID><Name>A</Name></Task><Task><UID>1</UID></Task></Tasks>"
            "<Resources><Resource><UID>1</UID><Name>Kowalska, Anna</Name></Resource></Resources>");
  const std::string plan = write("plan.xml", kPlan);
  const json cases[] = {
      {{"projects", {{{"file", twice}}}}},
      {{"projects", {{{"file", plan}}}}},  // inserts a project not open
      {{"projects", {{{"file", plan}, {"window", "yes"}}}}},
      {{"projects", {{{"file", plan}, {"nextTaskUid", 2}}}}},
      {{"projects", {{{"file", write("bad.xml", "<Tasks><Task></Task></Tasks>")}}}}},
  };
  for (const json& world : cases) {
    SCOPED_TRACE(world.dump());
    expectAlike(world);
  }
  EXPECT_NE(load(cases[0]).world.find("projects[0].resources[0].name: a resource name cannot"),
            std::string::npos)
      << load(cases[0]).world;
  EXPECT_NE(load(cases[1]).world.find("projects[0].tasks[2].subproject: no open project"),
            std::string::npos)
      << load(cases[1]).world;
}

}  // namespace
}  // namespace marlowick::sim
