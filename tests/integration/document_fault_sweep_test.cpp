// The fault sweep over the document, attribute and structure operations (see fault_sweep.hpp).
// To cover another operation, add a row to kScenarios.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/collection.hpp"
#include "integration/fault_sweep.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::json;
using testing::project;
using testing::Scenario;
using testing::world;

const char kUserFile[] = "the user's own file";

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A project file as the application writes it.
void saveProjectFile(const std::string& summary, const fs::path& file) {
  auto w = sim::World::load(world({project(summary, "")}));
  w->application()->ActiveProject()->SaveAs(file.string(), Variant(int32_t{0}), Variant(false));
}

// Plan (active) holds Sub; Other is open too; every file is in the test's folder, and
// other.xml and plan.xml are on disk.
json files(const fs::path& dir) {
  saveProjectFile("LOOSE", dir / "loose.xml");
  std::ofstream(dir / "plan.xml") << kUserFile;
  json plan = project("PLAN", (dir / "plan.xml").string(), {(dir / "sub.xml").string()});
  plan["properties"] = {{{"name", "Client"}, {"type", 4}, {"value", "Bremen"}}};
  return world({plan, project("OTHER", (dir / "other.xml").string()),
                testing::insertedProject("SUB", (dir / "sub.xml").string())});
}

// A real schedule (blank rows, outline levels, durations in their elements) beside the files;
// the active project is one opened from another copy of it.
json realSchedule(const fs::path& dir) {
  const fs::path fixture = fs::path(MARLOWICK_FIXTURES) / "mspdi" / "mspdinulltasks.xml";
  fs::copy_file(fixture, dir / "real.xml", fs::copy_options::overwrite_existing);
  fs::copy_file(fixture, dir / "open.xml", fs::copy_options::overwrite_existing);
  json w = files(dir);
  w["projects"].insert(w["projects"].begin(), json{{"file", (dir / "open.xml").string()}});
  return w;
}

// A holds B (which holds C, and C holds F) and E.
json assembly(const fs::path&) {
  return world({project("A", "/d/A.mpp", {"/d/B.mpp", "/d/E.mpp"}),
                testing::insertedProject("B", "/d/B.mpp", {"/d/C.mpp"}),
                testing::insertedProject("C", "/d/C.mpp", {"/d/F.mpp"}),
                testing::insertedProject("F", "/d/F.mpp"),
                testing::insertedProject("E", "/d/E.mpp")});
}

// The user's file at a path a save-as replaces, and the save-as then failing somewhere.
json fileAtNewPath(const fs::path& dir) {
  json w = files(dir);
  std::ofstream(dir / "sub2.xml") << kUserFile;
  return w;
}

// A failed save leaves the user's file as it was; a save made before the failure replaced it
// with a whole document.
void userFileWholeOrReplaced(const fs::path& dir) {
  const std::string text = read(dir / "sub2.xml");
  if (text != kUserFile) {
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
  }
}
void planUntouched(const fs::path& dir) { EXPECT_EQ(read(dir / "plan.xml"), kUserFile); }
void planWhole(const fs::path& dir) {
  const std::string text = read(dir / "plan.xml");
  if (text != kUserFile) {
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
  }
}

void allLevels(const Variant& result, bool failed) {
  if (failed) {
    EXPECT_EQ(result, Variant::nothing());
    return;
  }
  EXPECT_EQ(result.as<Dictionary>()->keys(), (std::vector<std::string>{"B", "F", "C", "E"}));
}

const Variant kZero{int32_t{0}};

const Scenario kScenarios[] = {
    {"Open_a_file", files, "Open", {"LOOSE_PATH", kZero}, Variant(), Variant()},
    {"Open_a_real_schedule", realSchedule, "Open", {"REAL_PATH", kZero}, Variant(), Variant()},
    {"Save_a_real_schedule",
     realSchedule,
     "Save",
     {"ROOT"},
     Variant(),
     Variant(),
     {},
     "Project.SaveAs"},
    {"Save_the_active_project",
     files,
     "Save",
     {"ROOT"},
     Variant(),
     Variant(),
     planWhole,
     "Project.SaveAs"},
    {"SaveAs_a_subproject_onto_a_file",
     fileAtNewPath,
     "SaveAs",
     {"sub", "SUB2_PATH"},
     Variant(),
     Variant(),
     userFileWholeOrReplaced,
     "Subproject.SetPath"},
    {"Close_an_inactive_project",
     files,
     "Close",
     {"OTHER_PATH"},
     Variant(),
     Variant(),
     planUntouched,
     "Project.Activate"},
    {"SetAttribute_a_new_property",
     files,
     "SetAttribute",
     {"PM_PROJECTROOT", "Owner", kZero, kZero, "Ann"},
     Variant(),
     Variant(),
     {},
     "DocumentProperties.Add"},
    {"SetAttribute_a_field",
     files,
     "SetAttribute",
     {"ROOT", "PM_DESC", kZero, kZero, " x "},
     Variant(),
     Variant(),
     {},
     "Task.SetNotes"},
    {"GetAttribute_a_property",
     files,
     "GetAttribute",
     {"ROOT", "client", kZero, kZero},
     Variant("Bremen"),
     Variant(""),
     {},
     "Application.Invoke607"},
    {"DeleteAttribute_a_property",
     files,
     "DeleteAttribute",
     {"ROOT", "Client", kZero},
     Variant(),
     Variant(),
     {},
     "DocumentProperty.Delete"},
    {"GetReferences_all_levels",
     assembly,
     "GetReferences",
     {"ROOT", kZero, kZero},
     Variant(),
     Variant(),
     {},
     nullptr,
     allLevels},
    {"AssemblyComponent_insert_a_file",
     files,
     "AssemblyComponent",
     {"LOOSE_PATH"},
     Variant(),
     Variant(),
     {},
     "Global.ConsolidateProjects"},
    {"Replace_a_component",
     assembly,
     "Replace",
     {"c", "New.mpp", "TRUE"},
     Variant(),
     Variant(),
     {},
     "Project.SetName",
     {},
     nullptr,
     true},
};

// The rows name files by placeholders: the test's folder is known only when it runs.
Scenario inFolder(Scenario s, const fs::path& dir) {
  for (Variant& arg : s.args) {
    if (!arg.isString()) continue;
    const std::string& text = arg.asString();
    if (text == "LOOSE_PATH") arg = Variant((dir / "loose.xml").string());
    if (text == "SUB2_PATH") arg = Variant((dir / "sub2.xml").string());
    if (text == "OTHER_PATH") arg = Variant((dir / "other.xml").string());
    if (text == "REAL_PATH") arg = Variant((dir / "real.xml").string());
  }
  return s;
}

class DocumentFaultSweep : public testing::FaultSweepTest,
                           public ::testing::WithParamInterface<Scenario> {};

TEST_P(DocumentFaultSweep, EveryFailingCallIsRecordedAndTheResultIsTheFailureResult) {
  sweep(inFolder(GetParam(), dir()));
}

INSTANTIATE_TEST_SUITE_P(Operations, DocumentFaultSweep, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
