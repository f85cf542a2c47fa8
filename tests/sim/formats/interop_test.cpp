// Schedules of other producers (tests/fixtures/interop) open with every task, link and assignment
// and their outline, and come back unchanged; what the application saves, another tool's import
// (GNOME Planner's stylesheet) takes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kInterop = fs::path(MARLOWICK_FIXTURES) / "interop";
constexpr int32_t kOutlineLevel = 188743765;
const fs::path kPlannerImport = "/usr/share/planner/stylesheets/msp2planner.xsl";

class Interop : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("interop_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  Ref<Project> open(const std::string& name) {
    fs::copy_file(kInterop / name, dir / name);
    app->FileOpen((dir / name).string());
    return app->ActiveProject();
  }

  fs::path dir;
  std::shared_ptr<World> world = worldOf(R"({"projects": []})");
  Ref<Application> app = world->application();
};

// TaskJuggler counts outline levels from 0 at the top: read as the application's top level, with
// the structure kept, and written back in the file's own count.
TEST_F(Interop, ATaskJugglerScheduleOpensWhole) {
  Ref<Project> project = open("tj3-plan.xml");
  std::vector<std::string> outline;
  size_t links = 0, assignments = 0;
  for (auto& task : project->GetTasks()->Items()) {
    ASSERT_TRUE(task);
    outline.push_back(task->GetField(kOutlineLevel) + " " + task->Name());
    links += task->GetTaskDependencies()->Count();
    assignments += task->GetAssignments()->Count();
  }
  EXPECT_EQ(outline, (std::vector<std::string>{"1 Design", "2 Drawings", "2 Review", "1 Build",
                                               "2 Code", "2 Done"}));
  EXPECT_EQ(links, 2u * 3);  // each link is listed by both of its tasks
  EXPECT_EQ(assignments, 4u);
  EXPECT_EQ(taskNamed(project, "Done")->GetField(188743704), "Yes");  // Milestone

  fs::path saved = dir / "saved.xml";
  project->SaveAs(saved.string(), Variant(), Variant());
  pugi::xml_document original, back;
  ASSERT_TRUE(original.load_file((kInterop / "tj3-plan.xml").c_str()));
  ASSERT_TRUE(back.load_file(saved.c_str()));
  auto levels = [](const pugi::xml_document& d) {
    std::string out;
    for (auto task : d.document_element().child("Tasks").children("Task")) {
      out += std::string(task.child_value("OutlineLevel")) + ",";
    }
    return out;
  };
  EXPECT_EQ(levels(back), levels(original));
  EXPECT_EQ(levels(back), "0,1,1,0,1,1,");
}

// Planner's import reads what the application saves: every task, by name.
TEST_F(Interop, PlannerImportsWhatTheApplicationSaves) {
  if (!fs::exists(kPlannerImport) || std::system("xsltproc --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs " << kPlannerImport << " and xsltproc";
  }
  auto created = worldOf(R"({"projects": [{"name": "Plan", "summary": {"name": "PLAN-1"},
    "tasks": [{"name": "A", "fields": {"Duration": "2 days"}}, {"name": "B", "outlineLevel": 2,
               "assignments": [{"resource": 1, "units": 0.5, "work": 960}]},
              {"name": "C", "predecessors": [{"uid": 2}]}],
    "resources": [{"name": "Anna"}]}]})");
  Ref<Project> project = created->application()->ActiveProject();
  project->GetTasks()->Add(Variant("D"), Variant());
  // Planner nests tasks by outline number: a task added below the top level must have its own.
  for (const fs::path& saved : {dir / "created.xml", dir / "nested.xml"}) {
    SCOPED_TRACE(saved.string());
    if (saved.filename() == "nested.xml") {
      fs::copy_file(fs::path(MARLOWICK_FIXTURES) / "mspdi" / "mspdinulltasks.xml",
                    dir / "mspdinulltasks.xml");
      app->FileOpen((dir / "mspdinulltasks.xml").string());
      project = app->ActiveProject();
      project->GetTasks()->Add(Variant("Added"), Variant(4));  // before Task 3, at level 2
    }
    project->SaveAs(saved.string(), Variant(), Variant());
    fs::path imported = dir / "imported.planner";
    std::string command = "xsltproc -o '" + imported.string() + "' '" + kPlannerImport.string() +
                          "' '" + saved.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    pugi::xml_document planner;
    ASSERT_TRUE(planner.load_file(imported.c_str()));
    size_t tasks = 0;
    for (pugi::xpath_node task : planner.select_nodes("//task")) {
      (void)task;
      ++tasks;
    }
    size_t rows = 0;
    for (auto& task : project->GetTasks()->Items()) rows += task ? 1 : 0;
    EXPECT_EQ(tasks, rows);
  }
}

}  // namespace
}  // namespace marlowick::sim::testing
