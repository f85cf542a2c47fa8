// Real schedules through the simulated application: every fixture opened and saved unchanged
// comes back as an equivalent document, and an edited one stays valid against the schema when the
// original was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <pugixml.hpp>

#include "sim/model/field_table.hpp"
#include "sim/sim_fixture.hpp"
#include "support/schema_check.hpp"
#include "support/shown_durations.hpp"

namespace marlowick::sim::testing {
namespace {

namespace fs = std::filesystem;

// Fixtures are copied out of this directory before a test opens them, so the files here stay the
// reference that saves are compared with.
const fs::path kFixtures = fs::path(MARLOWICK_FIXTURES) / "mspdi";

// Directory order is unspecified, so the names are sorted to give each run the same sequence. An
// .xml file added to the directory joins the tests that loop over these names, and the exact
// counts they expect (24 fixtures, 4 of them valid) then have to follow.
std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kFixtures)) {
    if (entry.path().extension() == ".xml") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string trimmed(std::string_view text) {
  size_t from = text.find_first_not_of(" \t\r\n");
  // An all-blank text must leave here: substr with npos as its start would throw
  // std::out_of_range.
  if (from == std::string_view::npos) return "";
  return std::string(text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1));
}

// Joins only the element's own text and CDATA pieces, not those of its children, so an element
// holding "lag", a child element and "x" reads as "lagx". A text in CDATA equals the same text
// written plainly.
std::string textOf(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
  }
  return trimmed(text);
}

// The first place where the two elements differ in name, attributes, text or child elements
// (white space around texts aside); "" when they do not.
std::string differenceOf(pugi::xml_node a, pugi::xml_node b, const std::string& path) {
  // The recursion passes this path down, so a message reads like /Project/Tasks/Task; a position
  // in brackets is added only where an element is added or lost.
  std::string here = path + "/" + a.name();
  if (std::string_view(a.name()) != b.name()) return here + ": <" + b.name() + "> instead";
  // Sorted maps make the order of attributes irrelevant; only names and values count.
  std::map<std::string, std::string> attributesA, attributesB;
  for (auto at : a.attributes()) attributesA[at.name()] = at.value();
  for (auto at : b.attributes()) attributesB[at.name()] = at.value();
  if (attributesA != attributesB) return here + ": other attributes";
  if (textOf(a) != textOf(b)) return here + ": '" + textOf(b) + "' instead of '" + textOf(a) + "'";
  pugi::xml_node x = a.first_element_by_path("."), y = b;
  x = a.first_child();
  y = b.first_child();
  size_t index = 0;
  // Steps over texts, comments and processing instructions. Texts were compared above, while a
  // lost comment goes unnoticed here, which is why AnUnchangedSaveAddsNothing searches the saved
  // text for them.
  auto nextElement = [](pugi::xml_node n) {
    while (n && n.type() != pugi::node_element) n = n.next_sibling();
    return n;
  };
  // Runs until both sides are exhausted, so a longer side shows as added or lost. Elements are
  // paired by position: with Name, UID against Name, ID, UID the second pair already differs, and
  // the report is ID instead of UID, not ID added.
  for (x = nextElement(x), y = nextElement(y); x || y;
       x = nextElement(x.next_sibling()), y = nextElement(y.next_sibling()), ++index) {
    std::string at = here + "[" + std::to_string(index) + "]";
    if (!x) return at + ": <" + y.name() + "> added";
    if (!y) return at + ": <" + x.name() + "> lost";
    if (std::string d = differenceOf(x, y, here); !d.empty()) return d;
  }
  return "";
}

// ASSERT_TRUE needs a function returning void, so the loads are checked with EXPECT_TRUE. Two
// files that both fail to load would compare as equal, but the test still fails on those
// expectations.
std::string difference(const fs::path& original, const fs::path& saved) {
  pugi::xml_document a, b;
  EXPECT_TRUE(a.load_file(original.c_str()));
  EXPECT_TRUE(b.load_file(saved.c_str()));
  return differenceOf(a.document_element(), b.document_element(), "");
}

bool validates(const fs::path& file) { return marlowick::testing::validatesAgainstSchema(file); }

class MspdiRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and the test name keep tests that run at the same time out of each other's
    // files.
    dir = fs::temp_directory_path() /
          ("mspdi_round_trip_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Saves get a directory of their own, so a project can be saved under the very name it was
    // opened with without overwriting the opened copy.
    fs::create_directories(dir / "saved");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The fixture opened from a copy of its own name, in a fresh application.
  Ref<Project> open(const std::string& name) {
    // Replaces both the world and the application, so projects opened by earlier calls are not in
    // the application that app now refers to.
    world = worldOf(R"({"projects": []})");
    app = world->application();
    // copy_file fails when the target exists. A test that opens the same fixture more than once
    // must therefore remove dir / name in between, as the edit loops do.
    fs::copy_file(kFixtures / name, dir / name);
    app->FileOpen((dir / name).string());
    return app->ActiveProject();
  }
  // The file name matters beyond the path, because the project takes its name from it. Saving
  // twice under one name within a test writes to the same path.
  fs::path save(const Ref<Project>& project, const std::string& name) {
    fs::path path = dir / "saved" / name;
    project->SaveAs(path.string(), Variant(), Variant());
    return path;
  }

  fs::path dir;
  // Members are initialized in the order of their declaration, and app is taken from world, so
  // world has to stay above it.
  std::shared_ptr<World> world = worldOf(R"({"projects": []})");
  Ref<Application> app = world->application();
};

TEST_F(MspdiRoundTrip, EveryFixtureSavedUnchangedIsTheSameDocument) {
  std::vector<std::string> names = fixtureNames();
  // Without the count, an empty or wrong fixture directory would let the loop below pass without
  // checking anything.
  EXPECT_EQ(names.size(), 24u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The project bears the name of its file, which the document holds: saved under the name it
    // holds, it is the same.
    pugi::xml_document original;
    original.load_file((kFixtures / name).c_str());
    std::string held = original.document_element().child_value("Name");
    // Caught inside the loop, an AutomationError fails its own fixture and the rest still run. The
    // skipped FileClose does no harm to them, since the next open() starts a fresh application.
    try {
      Ref<Project> project = open(name);
      // A document without a Name element, or with an empty one, is saved under its file name.
      fs::path saved = save(project, held.empty() ? name : held);
      EXPECT_EQ(difference(kFixtures / name, saved), "");
      app->FileClose(Variant(0));
    } catch (const AutomationError& e) {
      ADD_FAILURE() << e.number() << " " << e.description();
    }
  }
}

// The edits a host makes, each on its own, to the first task that is not blank.
struct Edit {
  // Used in the trace and as a prefix of the saved file's name, so it has to be fit for a file
  // name.
  const char* name;
  void (*apply)(const Ref<Project>&);
};

// Blank rows come as null entries and are skipped. A project with no other rows gets a new task,
// so the call itself can change the project, and an edit such as Rename then both adds and
// renames.
Ref<Task> firstTask(const Ref<Project>& project) {
  for (auto& t : project->GetTasks()->Items()) {
    if (t) return t;
  }
  return project->GetTasks()->Add(Variant("First"), Variant());
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in Edit. The
// new name in Rename holds an ampersand and angle brackets, which have to be escaped for the saved
// file to be well-formed.
const Edit kEdits[] = {
    {"Rename", [](const Ref<Project>& p) { firstTask(p)->SetName("Renamed & <checked>"); }},
    {"NewTask", [](const Ref<Project>& p) { p->GetTasks()->Add(Variant("Added"), Variant()); }},
    {"DeletedRow", [](const Ref<Project>& p) { firstTask(p)->Delete(); }},
    {"ChangedField",
     [](const Ref<Project>& p) {
       Ref<Task> task = firstTask(p);
       task->SetField(188744016, "REV-7");      // Text30
       task->SetField(188743752, "Yes");        // Flag1
       task->SetField(188743783, "3 days");     // Duration1
       task->SetField(188743786, "$1,234.50");  // Cost1
       task->SetField(188743945, "1/6/2025");   // Date1
     }},
};

TEST_F(MspdiRoundTrip, EditedDocumentsStayValidWhenTheOriginalWas) {
  int valid = 0;
  for (const std::string& name : fixtureNames()) {
    // A document that was invalid before the edit says nothing about what the edit did, so it is
    // left out.
    if (!validates(kFixtures / name)) continue;
    ++valid;
    for (const Edit& edit : kEdits) {
      SCOPED_TRACE(name + " " + edit.name);
      // Each edit starts from a newly opened copy, so edits do not add up and a failure points to
      // one of them.
      Ref<Project> project = open(name);
      edit.apply(project);
      fs::path saved = save(project, std::string(edit.name) + "-" + name);
      EXPECT_TRUE(validates(saved));
      app->FileClose(Variant(0));
      // Clears the way for the next open() of the same fixture, whose copy would otherwise fail.
      fs::remove(dir / name);
    }
  }
  // An exact number, so that a schema check which suddenly refuses the originals fails the test
  // instead of emptying it.
  EXPECT_EQ(valid, 4);
}

TEST_F(MspdiRoundTrip, ACreatedDocumentIsValid) {
  // This project comes from JSON in a world of its own, not from an opened document, so the writer
  // has no original rows to fall back on. It mixes custom fields, a second outline level, a blank
  // row, a predecessor with lag, an assignment and resources of several types.
  auto created = worldOf(R"({"projects": [{"name": "Plan", "summary": {"name": "PLAN-1"},
    "tasks": [{"name": "A", "fields": {"Text30": "T-1", "Flag1": "Yes", "Cost1": "$5.00"}},
              {"name": "B", "outlineLevel": 2,
               "assignments": [{"resource": 1, "units": 0.5, "work": 960}]},
              {"blank": true}, {"name": "C", "predecessors": [{"uid": 2, "lag": "2ew"}]}],
    "resources": [{"name": "Anna", "fields": {"Initials": "AK", "Group": "Design"}},
                  {"name": "Steel", "type": 1}, {"name": "Travel", "type": 2}]}]})");
  fs::path path = dir / "saved" / "created.xml";
  created->application()->ActiveProject()->SaveAs(path.string(), Variant(), Variant());
  EXPECT_TRUE(validates(path));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The JSON names no currency, so the code is one the save itself has to supply.
  EXPECT_NE(text.str().find("<CurrencyCode>USD</CurrencyCode>"), std::string::npos);
}

}  // namespace
}  // namespace marlowick::sim::testing

namespace marlowick::sim::testing {
namespace {

// The ExtendedAttribute of the task (by UID) for the field, in the saved document.
pugi::xml_node attributeOf(const pugi::xml_document& saved, const char* uid, const char* field) {
  // Returns a null node when the task or the attribute is not there; child_value on it gives "",
  // so the caller's comparison fails without a crash. The node points into the document passed in,
  // which must outlive it.
  for (pugi::xml_node task : saved.document_element().child("Tasks").children("Task")) {
    if (std::string_view(task.child_value("UID")) != uid) continue;
    for (pugi::xml_node a : task.children("ExtendedAttribute")) {
      if (std::string_view(a.child_value("FieldID")) == field) return a;
    }
  }
  return {};
}

TEST_F(MspdiRoundTrip, ChangedValuesAreWrittenInTheFormsOfTheFormat) {
  Ref<Project> project = open("mspdirelations.xml");
  Ref<Task> task = firstTask(project);
  task->SetField(188743752, "Yes");        // Flag1
  task->SetField(188743783, "3 days");     // Duration1
  task->SetField(188743786, "$1,234.50");  // Cost1
  task->SetField(188743945, "1/6/2025");   // Date1
  task->SetField(188743899, "Sheet1!A1");  // Hyperlink SubAddress
  pugi::xml_document saved;
  // Stops the test here if the saved file does not load, as each check below reads from it.
  ASSERT_TRUE(saved.load_file(save(project, "mspdirelations.xml").c_str()));
  std::string uid = std::to_string(task->UniqueID());
  // A flag shown as Yes is stored as 1.
  EXPECT_STREQ(attributeOf(saved, uid.c_str(), "188743752").child_value("Value"), "1");
  pugi::xml_node duration = attributeOf(saved, uid.c_str(), "188743783");
  // A day counts as 8 working hours, so 3 days become 24 hours.
  EXPECT_STREQ(duration.child_value("Value"), "PT24H0M0S");
  // The unit is kept beside the hours, which is how the field can show days again after reopening.
  EXPECT_STREQ(duration.child_value("DurationFormat"), "7");
  // Costs are stored in hundredths without separators: $1,234.50 becomes 123450.
  EXPECT_STREQ(attributeOf(saved, uid.c_str(), "188743786").child_value("Value"), "123450");
  // The text set had no time of day, and the stored date starts at 08:00.
  EXPECT_STREQ(attributeOf(saved, uid.c_str(), "188743945").child_value("Value"),
               "2025-01-06T08:00:00");
  // The hyperlink's sub-address goes to an element of the Task itself, not to an
  // ExtendedAttribute, so attributeOf cannot find it. The flag stays false if no task has the UID.
  bool subAddress = false;
  for (pugi::xml_node t : saved.document_element().child("Tasks").children("Task")) {
    if (std::string_view(t.child_value("UID")) == uid) {
      subAddress = std::string_view(t.child_value("HyperlinkSubAddress")) == "Sheet1!A1";
    }
  }
  EXPECT_TRUE(subAddress);
  // Opened again, the fields show what was written.
  app->FileClose(Variant(0));
  // Reads back the file just written in the same application, so the values below have passed
  // through both the writer and the reader.
  app->FileOpen((dir / "saved" / "mspdirelations.xml").string());
  Ref<Task> again = firstTask(app->ActiveProject());
  EXPECT_EQ(again->GetField(188743752), "Yes");
  EXPECT_EQ(again->GetField(188743783), "3 days");
  EXPECT_EQ(again->GetField(188743786), "$1,234.50");
  EXPECT_EQ(again->GetField(188743899), "Sheet1!A1");
}

}  // namespace
}  // namespace marlowick::sim::testing

namespace marlowick::sim::testing {
namespace {

constexpr int32_t kDuration = 188743709, kWork = 188743680, kMilestone = 188743704,
                  kPercentWorkComplete = 188743713;

// A task without DurationFormat passes 0 as its format, since atoi of an empty text is 0.
std::string durationText(pugi::xml_node task) {
  return marlowick::testing::shownDuration(task.child_value("Duration"),
                                           std::atoi(task.child_value("DurationFormat")));
}

// Blank rows are null and have no entry, so a caller must skip them in the file as well before
// looking up a UID.
std::map<int32_t, Ref<Task>> tasksByUid(const Ref<Project>& project) {
  std::map<int32_t, Ref<Task>> tasks;
  for (auto& t : project->GetTasks()->Items()) {
    if (t) tasks[t->UniqueID()] = t;
  }
  return tasks;
}

// What every task of every fixture shows for Duration, Work, Milestone and % Work Complete is
// what the file's own elements say, in the application's text.
TEST_F(MspdiRoundTrip, EveryTaskShowsTheDurationWorkAndMilestoneOfItsElements) {
  size_t checked = 0;
  for (const std::string& name : fixtureNames()) {
    pugi::xml_document file;
    ASSERT_TRUE(file.load_file((kFixtures / name).c_str()));
    Ref<Project> project = open(name);
    auto tasks = tasksByUid(project);
    for (pugi::xml_node element : file.document_element().child("Tasks").children("Task")) {
      int32_t uid = std::atoi(element.child_value("UID"));
      // UID 0 is the project's summary row, and IsNull marks a blank one; neither is expected
      // among the tasks collected above.
      if (uid == 0 || std::string_view(element.child_value("IsNull")) == "1") continue;
      SCOPED_TRACE(name + " task " + std::to_string(uid));
      // Must come before the lookup: operator[] would insert a null Ref for an unknown UID, and
      // the calls below would go through it.
      ASSERT_TRUE(tasks.count(uid));
      const Ref<Task>& task = tasks[uid];
      // Duration, Work and PercentWorkComplete are compared only where the file has them, as an
      // absent element gives no value to expect. Milestone is checked regardless: without the
      // element the expected text is No.
      if (element.child("Duration")) {
        EXPECT_EQ(task->GetField(kDuration), durationText(element));
      }
      if (element.child("Work")) {
        EXPECT_EQ(task->GetField(kWork),
                  marlowick::testing::shownWork(element.child_value("Work")));
      }
      EXPECT_EQ(task->GetField(kMilestone),
                std::string_view(element.child_value("Milestone")) == "1" ? "Yes" : "No");
      if (element.child("PercentWorkComplete")) {
        EXPECT_EQ(task->GetField(kPercentWorkComplete),
                  std::string(element.child_value("PercentWorkComplete")) + "%");
      }
      ++checked;
    }
    app->FileClose(Variant(0));
    fs::remove(dir / name);
  }
  // Guards against the skips above leaving next to nothing checked.
  EXPECT_GT(checked, 400u);
}

// The Task element of the saved document with the unique ID.
pugi::xml_node taskElement(const pugi::xml_document& saved, int32_t uid) {
  // Compares UIDs as numbers, unlike attributeOf, and gives a null node when none matches, whose
  // child values are empty.
  for (pugi::xml_node task : saved.document_element().child("Tasks").children("Task")) {
    if (std::atoi(task.child_value("UID")) == uid) return task;
  }
  return {};
}

// Built-in fields written through the row change the file's own elements; none of them is ever
// written as an ExtendedAttribute.
TEST_F(MspdiRoundTrip, BuiltInFieldsAreWrittenToTheirOwnElements) {
  // With 8-hour days, 2.5 days are written as 20 hours, while 12 hrs of work stay 12 hours.
  const struct {
    int32_t field;
    const char* text;
    const char* element;
    const char* written;
  } cases[] = {
      {kDuration, "2.5 days", "Duration", "PT20H0M0S"},
      {kWork, "12 hrs", "Work", "PT12H0M0S"},
      {kPercentWorkComplete, "40%", "PercentWorkComplete", "40"},
  };
  for (const std::string& name :
       {std::string("mspdirelations.xml"), std::string("task-durations-project2019-mspdi.xml")}) {
    Ref<Project> project = open(name);
    Ref<Task> task = firstTask(project);
    // The three are set on one task in the order of the table and checked together after saving,
    // so setting Work to 12 hours must leave the 20 hours of Duration as they were.
    for (const auto& c : cases) task->SetField(c.field, c.text);
    Ref<Task> added = project->GetTasks()->Add(Variant("Added"), Variant());
    added->SetField(kDuration, "3 days");
    // A milestone is a task of zero duration.
    Ref<Task> milestone = project->GetTasks()->Add(Variant("Milestone"), Variant());
    // Gives the task a length first, so the zero duration expected below can only come from
    // setting Milestone.
    milestone->SetField(kDuration, "2 days");
    milestone->SetField(kMilestone, "Yes");
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(save(project, name).c_str()));
    pugi::xml_node element = taskElement(saved, task->UniqueID());
    for (const auto& c : cases) {
      SCOPED_TRACE(name + " " + c.element);
      EXPECT_STREQ(element.child_value(c.element), c.written);
      // Exactly one element of the name: the new value has to replace the file's own, not stand
      // beside it.
      EXPECT_EQ(
          std::distance(element.children(c.element).begin(), element.children(c.element).end()), 1);
    }
    EXPECT_STREQ(element.child_value("DurationFormat"), "7");
    EXPECT_STREQ(taskElement(saved, added->UniqueID()).child_value("Duration"), "PT24H0M0S");
    EXPECT_STREQ(taskElement(saved, milestone->UniqueID()).child_value("Milestone"), "1");
    EXPECT_STREQ(taskElement(saved, milestone->UniqueID()).child_value("Duration"), "PT0H0M0S");
    for (pugi::xml_node t : saved.document_element().child("Tasks").children("Task")) {
      for (pugi::xml_node a : t.children("ExtendedAttribute")) {
        int32_t id = std::atoi(a.child_value("FieldID"));
        const FieldInfo* field = fieldById(id);
        // Attributes with an ID that the field table does not know pass, as do custom fields; a
        // known built-in field fails.
        EXPECT_TRUE(!field || field->custom) << name << ": ExtendedAttribute " << id;
      }
    }
    app->FileClose(Variant(0));
    fs::remove(dir / name);
  }
}

}  // namespace
}  // namespace marlowick::sim::testing

namespace marlowick::sim::testing {
namespace {

// Documents of other producers, as small as shows each: saved unchanged, a reader sees the same
// document (comments and processing instructions included), nothing added.
TEST_F(MspdiRoundTrip, AnUnchangedSaveAddsNothing) {
  // Each document lacks elements that a save might be tempted to fill in, such as a title or an
  // assignment's work. Its Name equals the file name it is saved under, so the name does not
  // differ either.
  const struct {
    const char* name;
    const char* document;
  } cases[] = {
      {"no-title.xml", R"(<?xml version="1.0"?>
<Project xmlns="http://schemas.microsoft.com/project"><Name>no-title.xml</Name>
<Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name><OutlineLevel>1</OutlineLevel></Task></Tasks>
</Project>)"},
      {"no-work.xml", R"(<?xml version="1.0"?>
<!-- written by hand -->
<?producer version="2"?>
<Project xmlns="http://schemas.microsoft.com/project"><Name>no-work.xml</Name><Title>T</Title>
<Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name><OutlineLevel>1</OutlineLevel><!-- note --></Task></Tasks>
<Resources><Resource><UID>1</UID><ID>1</ID><Name>R</Name></Resource></Resources>
<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID></Assignment></Assignments>
</Project>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of the statement, so the whole document is on disk
    // before FileOpen reads it.
    std::ofstream(dir / c.name) << c.document;
    app->FileOpen((dir / c.name).string());
    fs::path saved = save(app->ActiveProject(), c.name);
    EXPECT_EQ(difference(dir / c.name, saved), "");
    // difference() passes over comments and processing instructions, so these are looked for in
    // the raw text.
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* kept :
         {"<!-- written by hand -->", "<?producer version=\"2\"?>", "<!-- note -->"}) {
      // Only what the case's own document holds is required; the first case has none of the three.
      if (std::string_view(c.document).find(kept) != std::string_view::npos) {
        EXPECT_NE(text.str().find(kept), std::string::npos) << kept;
      }
    }
    app->FileClose(Variant(0));
  }
}

}  // namespace
}  // namespace marlowick::sim::testing

namespace marlowick::sim::testing {
namespace {

// A task added at any level, or deleted, leaves the saved rows numbered in order: IDs, outline
// numbers and (where the document's are generated) WBS codes.
TEST_F(MspdiRoundTrip, AddedAndDeletedRowsAreNumberedInOrder) {
  const struct {
    const char* name;
    void (*edit)(const Ref<Project>&);
    // In "Task 2=3/1.1/1.1" the task has ID 3, outline number 1.1 and WBS 1.1. "=2//" is a blank
    // row: it takes an ID but has no name, outline number or WBS.
    const char* outline;  // name=ID/outline number/WBS of each saved task but the summary
  } cases[] = {
      {"AddedBelowTheTopLevel",
       [](const Ref<Project>& p) { p->GetTasks()->Add(Variant("Added"), Variant(4)); },
       "Task 1=1/1/1,=2//,Task 2=3/1.1/1.1,Added=4/1.2/1.2,Task 3=5/1.3/1.3,=6//,"
       "Task 4=7/2/2,=8//,Task 5=9/2.1/2.1,"},
      {"AddedAtTheEnd",
       [](const Ref<Project>& p) { p->GetTasks()->Add(Variant("Added"), Variant()); },
       "Task 1=1/1/1,=2//,Task 2=3/1.1/1.1,Task 3=4/1.2/1.2,=5//,Task 4=6/2/2,=7//,"
       "Task 5=8/2.1/2.1,Added=9/2.2/2.2,"},
      {"FirstDeleted", [](const Ref<Project>& p) { taskNamed(p, "Task 1")->Delete(); },
       "=1//,Task 4=2/1/1,=3//,Task 5=4/1.1/1.1,"},  // with its subtasks and the blank rows
                                                     // among them
  };
  // Adding at position 4 moves Task 3 from ID 4 and number 1.2 to ID 5 and 1.3. Deleting Task 1
  // takes Tasks 2 and 3 and the blank row between them along, so the blank row that had ID 5
  // becomes 1, and Task 4 goes from 6 and number 2 to 2 and number 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<Project> project = open("mspdinulltasks.xml");
    c.edit(project);
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(save(project, "mspdinulltasks.xml").c_str()));
    std::string outline;
    for (pugi::xml_node task : saved.document_element().child("Tasks").children("Task")) {
      // The summary row is not part of the expected text.
      if (std::string_view(task.child_value("UID")) == "0") continue;
      outline += std::string(task.child_value("Name")) + "=" + task.child_value("ID") + "/" +
                 task.child_value("OutlineNumber") + "/" + task.child_value("WBS") + ",";
    }
    EXPECT_EQ(outline, c.outline);
    app->FileClose(Variant(0));
    fs::remove(dir / "mspdinulltasks.xml");
  }
}

}  // namespace
}  // namespace marlowick::sim::testing

namespace marlowick::sim::testing {
namespace {

// Custom field definitions belong to the project that defines them: with every fixture open in
// one application, each saves unchanged, and a title is found only while its project is active.
TEST_F(MspdiRoundTrip, EveryFixtureSavesUnchangedWithTheOthersOpen) {
  // Opens the copies directly instead of through open(), which would replace the application each
  // time and leave only one project in it.
  std::map<std::string, Ref<Project>> projects;
  for (const std::string& name : fixtureNames()) {
    fs::copy_file(kFixtures / name, dir / name);
    app->FileOpen((dir / name).string());
    // FileOpen makes the new project the active one, so it has to be picked up before the next
    // file is opened.
    projects[name] = app->ActiveProject();
  }
  for (const auto& [name, project] : projects) {
    SCOPED_TRACE(name);
    pugi::xml_document original;
    original.load_file((kFixtures / name).c_str());
    std::string held = original.document_element().child_value("Name");
    // The projects are saved without being activated first, so each save has to use its own
    // project's definitions and not those of the active one.
    fs::path saved = save(project, held.empty() ? name : held);
    EXPECT_EQ(difference(kFixtures / name, saved), "");
  }
  projects["legacy_alias.xml"]->Activate();
  // Text1t is a title that legacy_alias.xml gives to a task field, and it resolves to that field's
  // constant.
  EXPECT_EQ(app->FieldNameToFieldConstant("Text1t", pjTask), Variant(188743731));
  projects["mspdirelations.xml"]->Activate();
  // legacy_alias.xml is still open at this point, yet its title must not resolve while another
  // project is active; the lookup raises error 1101.
  EXPECT_EQ(errorOf([&] { app->FieldNameToFieldConstant("Text1t", pjTask); }), 1101);
}

}  // namespace
}  // namespace marlowick::sim::testing
