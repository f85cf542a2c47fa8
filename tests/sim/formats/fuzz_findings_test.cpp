// Round trips that fuzzing found broken, each as the case that showed it. The fuzz targets check
// the same invariants (fuzz/world_fuzz.cpp, fuzz/project_xml_fuzz.cpp, fuzz/dispatch_fuzz.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/formats/project_xml.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

namespace fs = std::filesystem;

class FuzzFindings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("fuzz_findings_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Units that are an integral Double (2.0) are saved tagged with their type; the saved state loads
// again, and saves to project XML as 2.
TEST_F(FuzzFindings, IntegralDoubleUnitsSaveAndLoadAgain) {
  auto world = worldOf(R"({"projects": [{"name": "P", "tasks": [{"name": "A"}],
                                          "resources": [{"name": "R"}]}]})");
  Ref<Project> project = world->application()->ActiveProject();
  project->GetTasks()->Items()[0]->GetAssignments()->Add(Variant(1), Variant(1), Variant(2.0));
  nlohmann::json saved = world->save();
  std::shared_ptr<World> again;
  ASSERT_NO_THROW(again = World::load(saved));
  EXPECT_EQ(again->save(), saved);
  fs::path path = dir / "units.xml";
  ASSERT_EQ(errorOf([&] { project->SaveAs(path.string(), Variant(), Variant()); }), 0);
  nlohmann::json read = readProjectXml(path.string());
  EXPECT_EQ(read["tasks"][0]["assignments"][0]["units"], 2);
}

// A summary task's name (the document ID) over 255 characters is held, saved under a new name and
// written back without the task-name check.
TEST_F(FuzzFindings, ALongSummaryNameSurvivesSaveAs) {
  const std::string id(300, 'D');
  auto world = worldOf(R"({"projects": [{"name": "P", "summary": {"name": ")" + id + R"("}}]})");
  Ref<Project> project = world->application()->ActiveProject();
  EXPECT_EQ(errorOf([&] { project->ProjectSummaryTask()->SetName(id + "E"); }), 0);
  fs::path path = dir / "long.xml";
  EXPECT_EQ(errorOf([&] { project->SaveAs(path.string(), Variant(), Variant()); }), 0);
  EXPECT_EQ(project->ProjectSummaryTask()->Name(), id + "E");
}

// Every time of the last day dates reach is a date the application shows, exports and takes back.
TEST_F(FuzzFindings, TheLastDayDatesReachIsTakenBack) {
  auto world = worldOf(R"({"projects": [{"name": "P", "tasks": [{"name": "A"}]}]})");
  Ref<Task> task = world->application()->ActiveProject()->GetTasks()->Items()[0];
  for (const char* date : {"12/31/9999 8:00 AM", "12/31/9999 11:59 PM"}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(errorOf([&] { task->SetStart(Variant(date)); }), 0);
    EXPECT_EQ(errorOf([&] { task->SetStart(task->Start()); }), 0);
  }
  EXPECT_NE(errorOf([&] { task->SetStart(Variant("1/1/10000 12:00 AM")); }), 0);
}

// Units too large for any integer are held as the number they are, not cast to one.
TEST_F(FuzzFindings, HugeUnitsAreHeldAsTheNumberTheyAre) {
  nlohmann::json project = parseProjectXml(R"(<Project xmlns="http://schemas.microsoft.com/project">
<Tasks><Task><UID>1</UID><Name>A</Name></Task></Tasks>
<Resources><Resource><UID>1</UID><Name>R</Name></Resource></Resources>
<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID><Units>1e300</Units></Assignment></Assignments>
</Project>)");
  EXPECT_EQ(project["tasks"][0]["assignments"][0]["units"], 1e300);
}

// A task with two UID elements is read by its first everywhere: how the document counts outline
// levels is told by the first task that is not the summary, before and after the document is
// written into its source.
TEST_F(FuzzFindings, ASummaryWithASecondUidKeepsTheOutlineLevels) {
  XmlProject kept = parseProjectXmlKept(R"(<Project xmlns="http://schemas.microsoft.com/project">
<Tasks>
<Task><UID>0</UID><UID>1</UID><Name>S</Name><OutlineLevel>1</OutlineLevel></Task>
<Task><UID>2</UID><Name>A</Name><OutlineLevel>1</OutlineLevel></Task>
<Task><UID>3</UID><Name>B</Name><OutlineLevel>2</OutlineLevel></Task>
</Tasks>
</Project>)",
                                        "two-uids.xml");
  ASSERT_EQ(kept.project["tasks"][1]["outlineLevel"], 2);
  nlohmann::json again = parseProjectXml(formatProjectXml(kept.project, kept.source.get()));
  EXPECT_EQ(again["tasks"], kept.project["tasks"]);
}

}  // namespace
}  // namespace marlowick::sim::testing
