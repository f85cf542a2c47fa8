// Documents on disk: open, save under a name (with a backup), close with saving, insert a file
// into the active project, re-point a subproject entry.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/model/errors.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

namespace fs = std::filesystem;

// Takes projects to disk and back through the simulated application: a test saves with SaveAs or
// writes raw bytes with a stream, then reads them with FileOpen or ConsolidateProjects and
// compares tasks, fields and paths. SetUp makes a directory for the running test and TearDown
// removes it, so paths from file() are good just while that test runs. The tests start from a
// world with one active project holding tasks A and B; those that need an application without it
// build a second world.
class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sim_documents_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string file(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
  std::shared_ptr<World> world = worldOf(R"({"projects": [
    {"name": "Plan", "summary": {"name": "PLAN-1"},
     "tasks": [{"name": "A", "fields": {"Text30": "T-1"}}, {"name": "B", "predecessors": [{"uid": 1}]}],
     "resources": [{"name": "Anna"}]}],
    "fieldTitles": {"188744016": "RevName"}})");
  // Must stay below world: members are initialised in the order they are declared, and this
  // initialiser calls world.
  Ref<Application> app = world->application();
};

TEST_F(DocumentsTest, SavedProjectsBearTheFileNameAndOpenAgain) {
  Ref<Project> plan = app->ActiveProject();
  plan->SaveAs(file("plan.xml"), Variant(0), Variant(false));
  EXPECT_EQ(plan->FullName(), file("plan.xml"));
  EXPECT_EQ(plan->Name(), "plan.xml");
  // Saving replaced the project name Plan by the file name; the summary task has a name of its own
  // and keeps PLAN-1.
  EXPECT_EQ(plan->ProjectSummaryTask()->Name(), "PLAN-1");
  app->FileClose(Variant(0));
  app->FileOpen(file("plan.xml"));
  Ref<Project> again = app->ActiveProject();
  EXPECT_EQ(again->FullName(), file("plan.xml"));
  EXPECT_EQ(namesOf(again->GetTasks()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(taskNamed(again, "A")->GetField(188744016), "T-1");
  EXPECT_EQ(taskNamed(again, "B")->GetTaskDependencies()->Count(), 1);
  EXPECT_EQ(app->GetProjects()->Count(), 1);
  // The name differs from the open plan.xml in letter case. On a case-sensitive file system no
  // such file exists, so this works just because the open document is matched without regard to
  // case.
  app->FileOpen(file("PLAN.xml"));  // already open: only activated
  EXPECT_EQ(app->GetProjects()->Count(), 1);
}

TEST_F(DocumentsTest, BackupKeepsThePreviousFileAndCloseSavesFirst) {
  Ref<Project> plan = app->ActiveProject();
  plan->SaveAs(file("plan.xml"), Variant(), Variant());
  taskNamed(plan, "A")->SetName("A2");
  // The third argument asks for the backup: the plan.xml of the first save, still with A, is kept
  // as plan.xml.bak while plan.xml gets A2.
  plan->SaveAs(file("plan.xml"), Variant(0), Variant(true));
  ASSERT_TRUE(fs::exists(file("plan.xml.bak")));
  taskNamed(plan, "A2")->SetName("A3");
  // A3 is in memory alone at this point, so the last check finds it in plan.xml just because
  // closing with 1 saves first.
  app->FileClose(Variant(1));
  app->FileOpen(file("plan.xml.bak"));
  EXPECT_EQ(app->ActiveProject()->GetTasks()->Items()[0]->Name(), "A");
  app->FileOpen(file("plan.xml"));
  EXPECT_EQ(app->ActiveProject()->GetTasks()->Items()[0]->Name(), "A3");
}

TEST_F(DocumentsTest, MissingAndUnreadableFilesRaise) {
  std::ofstream(file("junk.xml")) << "not a project";
  // /dev/zero opens but gives zero bytes without end, so a reader that waits for the end of the
  // file would hang here; the refusal has to come earlier.
  for (const std::string& name :
       {file("missing.xml"), file("junk.xml"), std::string("/dev/zero")}) {
    EXPECT_EQ(errorOf([&] { app->FileOpen(name); }), 1004) << name;
    std::string path = name;
    EXPECT_EQ(errorOf([&] { world->createGlobal()->ConsolidateProjects(path, false, true); }),
              1004);
  }
  EXPECT_EQ(app->GetProjects()->Count(), 1);
  EXPECT_EQ(app->ActiveProject()->GetTasks()->Count(), 2);
}

TEST_F(DocumentsTest, ConsolidateInsertsTheFileIntoTheActiveProject) {
  Ref<Project> plan = app->ActiveProject();
  plan->SaveAs(file("sub.xml"), Variant(0), Variant(false));
  auto master = worldOf(R"({"projects": [{"name": "Master", "tasks": [{"name": "M1"}]}]})");
  std::string path = file("sub.xml");
  master->createGlobal()->ConsolidateProjects(path, Variant(false), Variant(true));
  Ref<Project> m = master->application()->ActiveProject();
  // The inserted file gets a row of its own, named after the file, below the existing M1, and the
  // file's tasks follow it.
  EXPECT_EQ(namesOf(m->GetTasks()), (std::vector<std::string>{"M1", "sub.xml", "A", "B"}));
  Ref<Subproject> entry = m->GetSubprojects()->Items()[0];
  EXPECT_EQ(entry->Path(), path);
  EXPECT_EQ(entry->SourceProject()->ProjectSummaryTask()->Name(), "PLAN-1");
  EXPECT_EQ(master->application()->GetProjects()->Count(), 1);

  // Re-pointed at another copy of the file, the entry stands for that project.
  entry->SourceProject()->SaveAs(file("moved.xml"), Variant(0), Variant(false));
  entry->SetPath(file("moved.xml"));
  EXPECT_EQ(entry->Path(), file("moved.xml"));
  EXPECT_EQ(entry->SourceProject()->FullName(), file("moved.xml"));
  EXPECT_EQ(errorOf([&] { entry->SetPath(file("nowhere.xml")); }), 1004);
  // Saving first makes self.xml a readable file that is the active project itself, so the refusal
  // is kInvalidArgument and not the 1004 of a missing file.
  EXPECT_EQ(errorOf([&] {
              std::string self = file("self.xml");
              m->SaveAs(self, Variant(0), Variant(false));
              master->createGlobal()->ConsolidateProjects(self, false, true);
            }),
            kInvalidArgument);  // a project cannot hold itself
}

TEST_F(DocumentsTest, ConsolidateNeedsAnActiveProject) {
  auto empty = worldOf(R"({"projects": []})");
  std::string path = file("x.xml");
  // x.xml does not exist either; kNotAvailable instead of 1004 shows that the missing active
  // project is reported first.
  EXPECT_EQ(errorOf([&] { empty->createGlobal()->ConsolidateProjects(path, false, true); }),
            kNotAvailable);
}

// The project as the world format writes it, without where it is stored.
nlohmann::json withoutPlace(nlohmann::json project) {
  project.erase("name");
  project.erase("fullName");
  return project;
}

TEST_F(DocumentsTest, OtherNamesThanXmlKeepEverythingThePropertiesIncluded) {
  Ref<Project> plan = app->ActiveProject();
  plan->CustomDocumentProperties()->Add("DocName", false, 4, Variant("D-1000"), "");
  plan->CustomDocumentProperties()->Add("Issued", false, 3, Variant(Date(45663.5)), "");
  taskNamed(plan, "B")->GetTaskDependencies()->Items()[0]->SetLag(Variant("2ed"));
  nlohmann::json before = withoutPlace(world->save()["projects"][0]);
  // The world's titles are the project's, and the document keeps them.
  if (world->save().contains("fieldTitles")) before["fieldTitles"] = world->save()["fieldTitles"];
  for (const char* name : {"plan.mpp", "plan.MPD", "plan"}) {
    SCOPED_TRACE(name);
    plan->SaveAs(file(name), Variant(), Variant());
    // A new empty world for each name makes the opened document projects[0] and forces a real
    // read, since nothing is open there.
    auto other = worldOf(R"({"projects": []})");
    other->application()->FileOpen(file(name));
    nlohmann::json project = other->save()["projects"][0];
    EXPECT_EQ(project["fullName"], file(name));
    EXPECT_EQ(withoutPlace(project), before);
  }
  // Project XML has no place for the properties.
  plan->SaveAs(file("plan.xml"), Variant(), Variant());
  auto other = worldOf(R"({"projects": []})");
  other->application()->FileOpen(file("plan.xml"));
  EXPECT_EQ(other->application()->ActiveProject()->CustomDocumentProperties()->Count(), 0);
}

TEST_F(DocumentsTest, AControlCharacterIsRefusedWhenSavingAsXmlNotDropped) {
  Ref<Project> plan = app->ActiveProject();
  plan->SaveAs(file("plan.xml"), Variant(), Variant());
  std::ifstream in(file("plan.xml"), std::ios::binary);
  std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The literal is split because a hex escape takes as many hex digits as follow: \x01B in one
  // piece would be the single character 0x1B.
  taskNamed(plan, "A")->SetName(
      "A\x01"
      "B");
  try {
    plan->SaveAs(file("plan.xml"), Variant(), Variant());
    ADD_FAILURE() << "saved";
  } catch (const AutomationError& e) {
    EXPECT_NE(e.description().find("holds the control character U+0001"), std::string::npos)
        << e.description();
  }
  std::ifstream again(file("plan.xml"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            before);
  // The application's own format keeps it.
  plan->SaveAs(file("plan.mpp"), Variant(), Variant());
  app->FileOpen(file("plan.mpp"));
  EXPECT_EQ(app->ActiveProject()->GetTasks()->Items()[0]->Name(),
            "A\x01"
            "B");
}

TEST_F(DocumentsTest, AUtf16DocumentOpensAndNulBytesOtherwiseAreRefused) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Project "
      "xmlns=\"http://schemas.microsoft.com/project\"><Tasks><Task><UID>1</UID>"
      "<Name>Entw\xC3\xBCrfe</Name></Task></Tasks></Project>";
  // FF FE is the byte order mark of little-endian UTF-16, so the loop below writes the low byte of
  // a character first.
  std::string utf16 = "\xFF\xFE";
  for (size_t i = 0; i < xml.size(); ++i) {
    char32_t c = static_cast<unsigned char>(xml[i]);
    // Turns the UTF-8 pair C3 BC into one code point: BC & 3F is 3C, and C0 | 3C is FC, the letter
    // ü, written as the bytes FC 00. The ++i skips the second byte of the pair.
    if (c == 0xC3) c = 0xC0 | (static_cast<unsigned char>(xml[++i]) & 0x3F);  // the one 2-byte
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  std::ofstream(file("utf16.xml"), std::ios::binary) << utf16;
  app->FileOpen(file("utf16.xml"));
  EXPECT_EQ(namesOf(app->ActiveProject()->GetTasks()),
            (std::vector<std::string>{"Entw\xC3\xBCrfe"}));
  // The length is given because a string built from the literal alone would end at the NUL: 9
  // characters, the NUL and 10 more make 20.
  std::ofstream(file("nul.xml"), std::ios::binary) << std::string("<Project>\0</Project>", 20);
  EXPECT_EQ(errorOf([&] { app->FileOpen(file("nul.xml")); }), 1004);
}

TEST_F(DocumentsTest, OpeningGoesByTheContentNotTheName) {
  Ref<Project> plan = app->ActiveProject();
  plan->SaveAs(file("native.mpp"), Variant(), Variant());
  plan->SaveAs(file("plan.xml"), Variant(), Variant());
  // The copies swap endings with their content, and their names are not open yet, so FileOpen has
  // to read them instead of activating plan.
  fs::copy_file(file("native.mpp"), file("native-named.xml"));
  fs::copy_file(file("plan.xml"), file("xml-named.mpp"));
  for (const char* name : {"native-named.xml", "xml-named.mpp"}) {
    SCOPED_TRACE(name);
    app->FileOpen(file(name));
    EXPECT_EQ(app->ActiveProject()->FullName(), file(name));
    EXPECT_EQ(namesOf(app->ActiveProject()->GetTasks()), (std::vector<std::string>{"A", "B"}));
  }
}

TEST_F(DocumentsTest, NativeDocumentsThatAreNotProjectsAreRefusedNamingTheFile) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"{\"tasks\": [", "is not a project document: "},
      {"{\"file\": \"/etc/passwd\"}", "it names its file, which a document cannot"},
      {"{\"fullName\": \"/x.mpp\"}", "it names its fullName"},
      {"{\"tasks\": [{\"outlineLevel\": 9}]}",
       "The document cannot be loaded: tasks[0].outlineLevel"},
      {"{\"tasks\": 1}", "The document cannot be loaded"},
  };
  std::string deep = "{\"tasks\": " + std::string(200, '[') + std::string(200, ']') + "}";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before FileOpen reads it; trunc drops the previous case's text.
    std::ofstream(file("bad.mpp"), std::ios::trunc) << c.text;
    try {
      app->FileOpen(file("bad.mpp"));
      ADD_FAILURE() << "opened";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_NE(e.description().find(c.reason), std::string::npos) << e.description();
    }
  }
  std::ofstream(file("deep.mpp")) << deep;
  EXPECT_EQ(errorOf([&] { app->FileOpen(file("deep.mpp")); }), 1004);
  EXPECT_EQ(app->GetProjects()->Count(), 1);
}

}  // namespace
}  // namespace marlowick::sim::testing
