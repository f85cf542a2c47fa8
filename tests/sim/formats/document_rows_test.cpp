// Opening a project XML file reads it straight into rows; the text-level functions (and a
// world's "file" whose keys replace the document's) read the same document into a PROJECT object
// first. Both must give the same project, name the same skipped values and refuse the same
// documents with the same message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/automation_error.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/formats/world_json.hpp"

namespace marlowick::sim {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Opened {
  json project;         // the project as a file holds it; null when refused
  std::string skipped;  // what opening wrote to standard error
  std::string refusal;  // the error's description when refused
  size_t loaded = 0;    // projects loaded after it
};

// The file's project read into the state: straight into rows, or through its PROJECT object.
std::shared_ptr<ProjectData> rowsOf(State& state, const std::string& path, bool straight) {
  if (straight) return loadDocumentFile(state, path, true);
  XmlProject file = readDocumentFile(path, *state.disk);
  return addDocument(state, file.project, true, std::move(file.source));
}

// Opened as the application opens a file, either way.
Opened open(const std::string& path, bool straight) {
  State state;
  Opened out;
  ::testing::internal::CaptureStderr();
  try {
    std::shared_ptr<ProjectData> p = rowsOf(state, path, straight);
    out.project = projectToJson(state, *p, true);
  } catch (const AutomationError& e) {
    out.refusal = e.description();
  }
  out.skipped = ::testing::internal::GetCapturedStderr();
  out.loaded = state.projects.size();
  return out;
}

void expectAlike(const std::string& path, bool refusedSkipsNamed = true) {
  Opened straight = open(path, true), through = open(path, false);
  EXPECT_EQ(straight.refusal, through.refusal);
  EXPECT_EQ(straight.project, through.project);
  EXPECT_EQ(straight.loaded, through.loaded);
  if (refusedSkipsNamed || through.refusal.empty()) {
    EXPECT_EQ(straight.skipped, through.skipped);
  }
}

TEST(DocumentRows, EveryFixtureOpensAsThroughItsProjectObject) {
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(std::string(MARLOWICK_FIXTURES) + "/mspdi")) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().string());
    expectAlike(entry.path().string());
    ++files;
  }
  EXPECT_GT(files, 10u);
}

class DocumentRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("document_rows_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string write(const std::string& tasks, const std::string& rest = "") {
    std::string path = (dir / "plan.xml").string();
    std::ofstream(path, std::ios::binary)
        << "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
        << rest << "\n<Tasks>\n"
        << tasks << "\n</Tasks>\n</Project>\n";
    return path;
  }
  fs::path dir;
};

const char* const kResources =
    "<Resources><Resource><UID>0</UID></Resource>"
    "<Resource><UID>1</UID><Name>Ann</Name><Type>0</Type><Initials>A</Initials></Resource>"
    "<Resource><UID>2</UID><IsNull>1</IsNull></Resource>"
    "<Resource><UID>3</UID><Name>Cost</Name><IsCostResource>1</IsCostResource>"
    "<StandardRate>x</StandardRate></Resource></Resources>";

// Rows of every kind, values skipped and links dropped: opened alike either way.
TEST_F(DocumentRowsTest, OddRowsOpenAsThroughTheProjectObject) {
  std::string tasks =
      "<Task><UID>0</UID><Name>Plan ID</Name><Notes>n</Notes><Priority>700</Priority></Task>"
      "<Task><UID>1</UID><Name>A &amp; B</Name><OutlineLevel>1</OutlineLevel>"
      "<Start>2025-02-03T08:00</Start><Finish>2025-02-04</Finish><Duration>PT16H0M0S</Duration>"
      "<Priority>x</Priority><PercentComplete>101</PercentComplete><WBS>W</WBS>"
      "<ExtendedAttribute><FieldID>188743731</FieldID><Value>first</Value></ExtendedAttribute>"
      "<ExtendedAttribute><FieldID>188743731</FieldID><Value>second</Value></ExtendedAttribute>"
      "<ExtendedAttribute><FieldID>188743752</FieldID><Value>1</Value></ExtendedAttribute>"
      "<ExtendedAttribute><FieldID>99x</FieldID><Value>1</Value></ExtendedAttribute>"
      "<ExtendedAttribute><FieldID>205520904</FieldID><Value>resource's</Value>"
      "</ExtendedAttribute></Task>\n"
      "<Task><UID>2</UID><IsNull>1</IsNull></Task>\n"
      "<Task><UID>3</UID><Name>C</Name><OutlineLevel>2</OutlineLevel><Type>1</Type>"
      "<Start>not a date</Start>"
      "<PredecessorLink><PredecessorUID>1</PredecessorUID><LinkLag>4800</LinkLag></PredecessorLink>"
      "<PredecessorLink><PredecessorUID>2</PredecessorUID></PredecessorLink>"
      "<PredecessorLink><PredecessorUID>77</PredecessorUID></PredecessorLink>"
      "<PredecessorLink><PredecessorUID>-9</PredecessorUID></PredecessorLink>"
      "<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>3</Type><LinkLag>50</LinkLag>"
      "<LagFormat>19</LagFormat></PredecessorLink>"
      "<PredecessorLink><PredecessorUID>1</PredecessorUID><CrossProject>1</CrossProject>"
      "</PredecessorLink></Task>\n"
      "<Task><UID>4</UID><Name>D</Name><OutlineLevel>5</OutlineLevel>"
      "<PredecessorLink><PredecessorUID>3</PredecessorUID></PredecessorLink>"
      "<PredecessorLink><PredecessorUID>4</PredecessorUID></PredecessorLink></Task>\n"
      "<Task><UID>5</UID><Name>E</Name><IsSubproject>1</IsSubproject>"
      "<SubprojectName>/nowhere/sub.xml</SubprojectName></Task>";
  std::string rest =
      "<Title>Title</Title><StartDate>2025-02-03T08:00:00</StartDate><FinishDate>x</FinishDate>"
      "<ExtendedAttributes><ExtendedAttribute><FieldID>188743731</FieldID><Alias>Area</Alias>"
      "</ExtendedAttribute><ExtendedAttribute><FieldID>188743752</FieldID><Alias></Alias>"
      "</ExtendedAttribute></ExtendedAttributes>" +
      std::string(kResources) +
      "<Assignments>"
      "<Assignment><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID><Work>PT8H0M0S</Work>"
      "<Units>0.5</Units><Delay>600</Delay></Assignment>"
      "<Assignment><TaskUID>3</TaskUID><ResourceUID>3</ResourceUID><Work>x</Work>"
      "<Units>2</Units></Assignment>"
      "<Assignment><TaskUID>2</TaskUID><ResourceUID>1</ResourceUID></Assignment>"
      "<Assignment><TaskUID>3</TaskUID><ResourceUID>2</ResourceUID></Assignment>"
      "<Assignment><TaskUID>3</TaskUID><ResourceUID>-65535</ResourceUID></Assignment>"
      "</Assignments>";
  std::string path = write(tasks, rest);
  expectAlike(path);
  Opened straight = open(path, true);
  ASSERT_TRUE(straight.refusal.empty()) << straight.refusal;
  EXPECT_NE(straight.skipped.find("<Priority> 'x' skipped"), std::string::npos) << straight.skipped;
  EXPECT_NE(straight.skipped.find("<FinishDate> 'x' skipped"), std::string::npos);
}

// Assignments find their task by unique ID however far apart the IDs lie: a few tasks, one with
// the largest unique ID, another blank, and assignments to each and to an ID no task has.
TEST_F(DocumentRowsTest, AssignmentsFindTasksOfUniqueIdsFarApart) {
  std::string tasks =
      "<Task><UID>7</UID><Name>Seven</Name></Task>"
      "<Task><UID>2147483646</UID><Name>Last</Name></Task>"
      "<Task><UID>40</UID><IsNull>1</IsNull></Task>"
      "<Task><UID>3</UID><Name>Three</Name></Task>";
  auto assignment = [](const char* task, const char* resource) {
    return std::string("<Assignment><TaskUID>") + task + "</TaskUID><ResourceUID>" + resource +
           "</ResourceUID><Work>PT8H0M0S</Work></Assignment>";
  };
  std::string rest = std::string(kResources) + "<Assignments>" + assignment("2147483646", "1") +
                     assignment("3", "3") + assignment("40", "1") + assignment("8", "1") +
                     assignment("7", "1") + "</Assignments>";
  std::string path = write(tasks, rest);
  expectAlike(path);
  Opened straight = open(path, true);
  ASSERT_TRUE(straight.refusal.empty()) << straight.refusal;
  std::vector<std::string> assigned;
  for (const json& task : straight.project["tasks"]) {
    std::string resources;
    for (const json& a : task.value("assignments", json::array())) {
      resources += std::to_string(a["resource"].get<long long>());
    }
    assigned.push_back(std::to_string(task["uid"].get<long long>()) + ":" + resources);
  }
  EXPECT_EQ(assigned, (std::vector<std::string>{"7:1", "2147483646:1", "40:", "3:3"}));
}

// A document's tasks are numbered in order as they are read, and its WBS codes are taken to
// follow the outline only when every task's code is its outline number (blank rows aside), as
// renumbering the rows and comparing them after reading tells.
TEST_F(DocumentRowsTest, TaskIdsAndOutlineWbsAsTheRowsTell) {
  auto task = [](int uid, int level, const char* wbs) {
    return "<Task><UID>" + std::to_string(uid) + "</UID><Name>T</Name><OutlineLevel>" +
           std::to_string(level) + "</OutlineLevel><WBS>" + wbs + "</WBS></Task>";
  };
  const std::string blank = "<Task><UID>9</UID><IsNull>1</IsNull></Task>";
  struct Case {
    const char* name;
    std::string tasks;
    bool wbsFromOutline;
  };
  const Case cases[] = {
      {"outline numbers", task(1, 1, "1") + blank + task(2, 2, "1.1") + task(3, 1, "2"), true},
      {"last one differs", task(1, 1, "1") + task(2, 2, "1.1") + task(3, 1, "3"), false},
      {"first one differs", task(1, 1, "A") + task(2, 1, "2"), false},
      {"blank rows only", blank, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write(c.tasks);
    for (bool straight : {true, false}) {
      State state;
      std::shared_ptr<ProjectData> p = rowsOf(state, path, straight);
      EXPECT_EQ(p->wbsFromOutline, c.wbsFromOutline) << straight;
      EXPECT_EQ(p->wbsFromOutline, hasOutlineWbs(*p)) << straight;
      for (size_t i = 0; i < p->tasks.size(); ++i) {
        EXPECT_EQ(p->tasks[i]->id, static_cast<int32_t>(i + 1)) << straight;
      }
    }
  }
}

// Documents the application cannot take once their rows are made: the same refusal either way,
// and nothing of them stays loaded. Values skipped before the refusal are not named: the document
// is not opened.
TEST_F(DocumentRowsTest, RowsRefusedAsThroughTheProjectObject) {
  struct Case {
    const char* name;
    std::string tasks;
    std::string rest;
    const char* refusal;
  };
  const Case cases[] = {
      {"task UID twice", "<Task><UID>1</UID></Task><Task><UID>1</UID></Task>", "",
       "tasks[1].uid: used by another task"},
      {"task UID too large", "<Task><UID>4294967296</UID></Task>", "",
       "tasks[0].uid: expected a number from 1 to 2147483646"},
      {"resource UID twice", "",
       "<Resources><Resource><UID>4</UID></Resource><Resource><UID>4</UID></Resource></Resources>",
       "resources[1].uid: used by another resource"},
      {"resource name", "",
       "<Resources><Resource><UID>4</UID><Name>a,b</Name></Resource></Resources>",
       "resources[0].name: a resource name cannot hold"},
      {"assigned twice", "<Task><UID>1</UID><Priority>x</Priority></Task>",
       std::string(kResources) +
           "<Assignments><Assignment><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID>"
           "</Assignment><Assignment><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID>"
           "</Assignment></Assignments>",
       "tasks[0].assignments[1].resource: assigned twice"},
      {"title of a built-in field", "",
       "<ExtendedAttributes><ExtendedAttribute><FieldID>188743680</FieldID><Alias>ID</Alias>"
       "</ExtendedAttribute></ExtendedAttributes>",
       "fieldTitles.188743680: not the id of a custom field"},
      {"task without UID after rows", "<Task><UID>1</UID></Task><Task><Name>x</Name></Task>", "",
       "is not a project XML document: a Task has no UID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write(c.tasks, c.rest);
    expectAlike(path, false);
    Opened straight = open(path, true);
    EXPECT_NE(straight.refusal.find(c.refusal), std::string::npos) << straight.refusal;
    EXPECT_EQ(straight.loaded, 0u);
    EXPECT_EQ(straight.skipped, "");
  }
}

}  // namespace
}  // namespace marlowick::sim
