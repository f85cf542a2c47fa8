// The world as a whole: loading and its errors, saving back, no application running, attaching,
// the selection, counting calls and failing a chosen call.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/json_text.hpp"
#include "msproject/platform.hpp"
#include "sim/model/errors.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

using nlohmann::json;

// Everything the format can say, once.
constexpr const char* kRich = R"({
  "projects": [
    {"name": "Master.mpp", "fullName": "/w/Master.mpp", "start": "2025-01-06T08:00:00",
     "finish": "2025-03-28T17:00:00",
     "summary": {"name": "MASTER-01", "notes": "the plan", "priority": 700,
                 "fields": {"Text30": "P-1"}},
     "tasks": [
       {"uid": 3, "name": "Design", "notes": "n", "start": "2025-01-06T08:00:00",
        "finish": "2025-01-10T17:00:00", "priority": 600, "type": 1, "percentComplete": 40,
        "wbs": "1", "hyperlink": "Drawing", "hyperlinkAddress": "/d/drawing.pdf",
        "fields": {"Text30": "T-1", "Number1": "2.5", "Flag1": "Yes", "Date1": "1/6/2025 8:00 AM",
                   "Duration1": "3 days", "Cost1": "$10.00"},
        "assignments": [{"resource": 2, "units": 0.5, "work": 480, "delay": "1d"}]},
       {"uid": 9, "blank": true},
       {"uid": 5, "name": "Build", "outlineLevel": 1,
        "predecessors": [{"uid": 3, "type": 3, "lag": "50%"},
                         {"uid": 1, "project": "Sub.mpp", "lag": 480}]},
       {"uid": 6, "name": "Sub", "subproject": "/w/Sub.mpp"}],
     "resources": [{"uid": 2, "name": "Anna", "email": "anna@example.com",
                    "fields": {"Text30": "R-1"}},
                   {"uid": 4, "name": "Steel", "type": 1}, {"uid": 7, "blank": true}],
     "properties": [{"name": "DocName", "type": 4, "value": "D-1"},
                    {"name": "STARTDATE", "type": 3, "value": "2025-01-06T08:00:00",
                     "linkToContent": true, "linkSource": "Start"},
                    {"name": "Count", "type": 1, "value": 3},
                    {"name": "Typed", "type": 3, "value": {"String": "2025-01-06"}}],
     "nextTaskUid": 20},
    {"name": "Sub.mpp", "fullName": "/w/Sub.mpp", "window": false, "summary": {"name": "SUB"},
     "tasks": [{"uid": 1, "name": "Part"}]},
    {"name": "Other.mpp", "summary": {"name": "OTHER"}}],
  "active": "Other.mpp",
  "selection": {"tasks": [["Master.mpp", 5], ["Sub.mpp", 1]]},
  "fieldTitles": {"188744016": "RevName"},
  "visible": false})";

// The reloaded world is compared by what it saves, not with kRich, because saving can write a
// value in another form than the one read. Two saves that agree could still have lost the same
// data, so the checks after that compare chosen parts with what kRich says.
TEST(WorldFormat, SavingAndLoadingAgainGivesTheSameState) {
  auto world = worldOf(kRich);
  json saved = world->save();
  EXPECT_EQ(World::load(saved)->save(), saved);
  EXPECT_EQ(saved["active"], "Other.mpp");
  EXPECT_EQ(saved["selection"], json::parse(R"({"tasks": [["Master.mpp", 5], ["Sub.mpp", 1]]})"));
  // The largest uid in this project is 9, so 20 can only come from the nextTaskUid that was
  // loaded. The task added at the end of the test takes it, and not 10.
  EXPECT_EQ(saved["projects"][0]["nextTaskUid"], 20);
  // Index 2 is Build, since the blank row takes a place of its own. The second link points into
  // another project, which is why it carries a project name beside the uid; its type was not given
  // and is left out again on saving.
  EXPECT_EQ(saved["projects"][0]["tasks"][2]["predecessors"],
            json::parse(R"([{"uid": 3, "type": 3, "lag": "50%"},
                            {"uid": 1, "project": "Sub.mpp", "lag": 480}])"));
  // kRich gives this date as a plain text with type 3. It is saved with its kind spelled out,
  // because JSON has no date type and the property Typed holds a string under the same type 3.
  EXPECT_EQ(saved["projects"][0]["properties"][1]["value"],
            json::parse(R"({"Date": "2025-01-06T08:00:00"})"));

  // What the objects show matches the world.
  Ref<Project> master = projectNamed(*world, "Master.mpp");
  // The blank row keeps its place and is listed as (blank); Part belongs to Sub.mpp and follows
  // the task that stands for it.
  EXPECT_EQ(namesOf(master->GetTasks()),
            (std::vector<std::string>{"Design", "(blank)", "Build", "Sub", "Part"}));
  Ref<DocumentProperty> count = master->CustomDocumentProperties()->Items()[2];
  EXPECT_EQ(count->Value(), Variant(3));
  EXPECT_EQ(master->GetTasks()->Add(Variant("New"), Variant())->UniqueID(), 20);
}

TEST(WorldFormat, ChangesMadeThroughTheObjectsAreSaved) {
  auto world = worldOf(kRich);
  Ref<Project> master = projectNamed(*world, "Master.mpp");
  master->CustomDocumentProperties()->Add("PM_DESC", true, 4, Variant("x"), Variant("NOTES"));
  // Design is the predecessor here, but links are saved with the successor, so the effect shows at
  // Build, which keeps only its link into Sub.mpp.
  taskNamed(master, "Design")->GetTaskDependencies()->Items()[0]->Delete();
  // Anna is the resource of Design's only assignment. Had the assignment stayed behind, the saved
  // world would name a resource that no longer exists, which load refuses.
  master->GetResources()->Items()[0]->Delete();
  json saved = world->save();
  EXPECT_EQ(World::load(saved)->save(), saved);
  const json& tasks = saved["projects"][0]["tasks"];
  // The key is left out when no assignment remains; it is not saved as an empty list.
  EXPECT_FALSE(tasks[0].contains("assignments"));
  EXPECT_EQ(tasks[2]["predecessors"].size(), 1u);
  EXPECT_EQ(saved["projects"][0]["properties"][4],
            json::parse(R"({"name": "PM_DESC", "type": 4, "value": "x", "linkToContent": true,
                            "linkSource": "NOTES"})"));
}

// Worlds refused, and a part of the message naming the place.
const std::pair<const char*, const char*> kBadWorlds[] = {
    {R"([])", "expected an object"},
    {R"({"projets": []})", "projets: unknown key"},
    {R"({"projects": [{"tasks": [{"name": "A", "outlineLevel": "2"}]}]})",
     "projects[0].tasks[0].outlineLevel: expected a number"},
    {R"({"projects": [{"tasks": [{"name": "A"}, {"name": "B", "outlineLevel": 3}]}]})",
     "projects[0].tasks[1].outlineLevel: expected a number from 1 to 2"},
    {R"({"projects": [{"tasks": [{"uid": 2}, {"uid": 2}]}]})",
     "projects[0].tasks[1].uid: used by another task"},
    {R"({"projects": [{"tasks": [{"start": "Monday"}]}]})",
     "projects[0].tasks[0].start: expected an ISO date"},
    {R"({"projects": [{"tasks": [{"fields": {"Text99": "x"}}]}]})",
     "projects[0].tasks[0].fields.Text99: no such field"},
    {R"({"projects": [{"tasks": [{"fields": {"Number1": "abc"}}]}]})",
     "projects[0].tasks[0].fields.Number1: not a value this field can take"},
    {R"({"projects": [{"tasks": [{"predecessors": [{"uid": 7}]}]}]})",
     "projects[0].tasks[0].predecessors[0].uid: no such task"},
    {R"({"projects": [{"tasks": [{"assignments": [{"resource": 1}]}]}]})",
     "projects[0].tasks[0].assignments[0].resource: no such resource"},
    {R"({"projects": [{"tasks": [{"subproject": "Sub.mpp"}]}]})",
     "projects[0].tasks[0].subproject: no open project 'Sub.mpp'"},
    {R"({"projects": [{"name": "A", "tasks": [{"subproject": "A"}]}]})",
     "projects[0].tasks[0].subproject: inserts a project that holds this one"},
    {R"({"projects": [{"name": "A"}, {"name": "B", "window": false}]})",
     "projects[1].window: a project without a window must be inserted"},
    {R"({"projects": [{"name": "A"}], "active": "B"})", "active: no open project 'B'"},
    {R"({"projects": [{"name": "A", "tasks": [{"uid": 1}]}], "selection": {"tasks": [["A", 2]]}})",
     "selection.tasks[0]: no row with that unique ID"},
    {R"({"projects": [{"name": "A"}], "selection": {"tasks": [], "view": "none"}})",
     "selection: expected one of"},
    {R"({"projects": [{"resources": [{"name": "Kowalska, Anna"}]}]})",
     "projects[0].resources[0].name: a resource name cannot hold"},
    {R"({"projects": [{"properties": [{"name": "P", "type": 9}]}]})",
     "projects[0].properties[0].type: expected a number from 1 to 5"},
    {R"({"fieldTitles": {"188743694": "Title"}})",
     "fieldTitles.188743694: not the id of a custom field"},
    {R"({"projects": [{"file": "/nowhere/plan.xml"}]})",
     "projects[0].file: cannot open /nowhere/plan.xml: No such file or directory"},
    {R"({"projects": [{"properties": [{"name": "P", "value": {"Float": 1}}]}]})",
     "projects[0].properties[0].value: unknown value type \"Float\""},
    {R"({"projects": [{"properties": [{"name": "P", "type": 1, "value": 18446744073709551615}]}]})",
     "projects[0].properties[0].value: the number 18446744073709551615 does not fit in a Long"},
    {R"({"projects": [{"properties": [{"name": "P", "value": {"Collection": []}}]}]})",
     "projects[0].properties[0].value: a world holds no Collection values"},
    {R"({"projects": [{"tasks": [{}, {"predecessors": [{"uid": 1, "lag": "soon"}]}]}]})",
     "projects[0].tasks[1].predecessors[0].lag: expected minutes or a duration text"},
};

// Only a part of the message is compared, usually with the path to the place, whose indexes count
// from 0. A range in a message can depend on the rows before: B may go one level deeper than A at
// level 1, so its limit is 2. Some numbers parse and are refused later: 18446744073709551615 is
// valid JSON, but a Long has 32 bits.
TEST(WorldFormat, BadWorldsNameThePlace) {
  for (const auto& [world, message] : kBadWorlds) {
    try {
      worldOf(world);
      ADD_FAILURE() << "loaded: " << world;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
          << world << "\n  gave: " << e.what();
    }
  }
}

// A world read from its text, its projects' tasks one at a time, is the world of its tree: the
// same state, and the same refusals with the same messages (a project's tasks are read where
// the tree's would be, after what the world's order reads before them, whatever the keys' order).
TEST(WorldFormat, AWorldReadFromItsTextIsTheWorldOfItsTree) {
  // Tasks come before the resources, start and name of their project. The assignment to resource 3
  // cannot be resolved when it is met in the text, since that resource is listed after it; a
  // reader that takes the keys as they come would refuse this world.
  const std::string reordered = R"({"projects": [
    {"tasks": [{"uid": 1, "start": "2025-02-03T08:00:00"}, {"name": "B", "outlineLevel": 2}],
     "resources": [{"uid": 1, "name": "R"}], "start": "2025-02-03T08:00:00", "name": "A.mpp"},
    {"tasks": [{"uid": 4, "assignments": [{"resource": 3}]}], "resources": [{"uid": 3}]}],
    "fieldTitles": {"188744016": "RevName"}})";
  for (const std::string& text : {std::string(kRich), reordered}) {
    EXPECT_EQ(World::loadText(text, "")->save(), worldOf(text)->save()) << text;
  }
  // Where a text holds more than one fault, the message must be the one the tree gives, even if
  // another fault is met earlier in the text. The text with two tasks lists must settle on the
  // same list as the tree.
  const std::string more[] = {
      // The first fault in the world's order, wherever the text puts it.
      R"({"projects": [{"tasks": [{"uid": 0}], "bad": 1}]})",
      R"({"projects": [{"tasks": [{"uid": 0}], "resources": [{"name": "a,b"}]}]})",
      R"({"projects": [{"tasks": [{"uid": 0}]}], "visible": 1})",
      R"({"projects": [{"tasks": [{"uid": 0}], "tasks": [{"uid": 1}]}], "active": "X"})",
      R"({"projects": [{"tasks": 3}]})",
  };
  std::vector<std::string> texts(more, more + std::size(more));
  // The table of refused worlds goes through both readers as well, this time comparing the whole
  // message and not a part.
  for (const auto& [world, message] : kBadWorlds) texts.emplace_back(world);
  for (const std::string& text : texts) {
    // Empty stands for a world that loaded; both strings are new for each text, so no message is
    // carried over.
    std::string fromTree, fromText;
    try {
      worldOf(text);
    } catch (const std::invalid_argument& e) {
      fromTree = e.what();
    }
    try {
      World::loadText(text, "");
    } catch (const std::invalid_argument& e) {
      fromText = e.what();
    }
    // Without this line a text that both readers accept would pass, as two empty messages are
    // equal.
    EXPECT_FALSE(fromTree.empty()) << text;
    EXPECT_EQ(fromText, fromTree) << text;
  }
}

TEST(WorldFormat, AWorldTextThatIsNoJsonIsToldWithItsPlace) {
  // Columns count from 1. In the first text the fault is met at the closing bracket after the
  // comma, column 38; in the second at the x after a complete value, column 41. The last number is
  // 2^64, one more than 64 bits can hold, and is a JsonError, whereas 2^64 - 1 in kBadWorlds
  // parses and is refused as a value.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"projects": [{"tasks": [{"uid": 0}, ]}]})", "line 1, column 38: invalid JSON"},
      {R"({"projects": [{"tasks": [{"uid": 0}]}]} x)", "line 1, column 41: invalid JSON"},
      {R"({"projects": [{"tasks": [{"uid": 18446744073709551616}]}]})",
       "the number 18446744073709551616 does not fit in 64 bits"},
  };
  for (const auto& [text, message] : cases) {
    try {
      World::loadText(text, "");
      ADD_FAILURE() << "loaded: " << text;
    } catch (const input::JsonError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
          << text << "\n  gave: " << e.what();
    }
  }
}

TEST(WorldFormat, AProjectCanComeFromAFileRelativeToTheWorldFile) {
  auto dir = std::filesystem::temp_directory_path() / ("sim_world_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "plans");
  auto source = worldOf(R"({"projects": [{"name": "P", "summary": {"name": "PLAN"},
                                          "tasks": [{"name": "A"}, {"name": "B"}]}]})");
  source->application()->ActiveProject()->SaveAs((dir / "plans" / "p.xml").string(), 0, false);
  // The path is relative, so it must be resolved against the folder of world.json, and the name
  // given here replaces the file's own. The temporary stream closes the file at the end of the
  // statement, before loadFile reads it.
  std::ofstream(dir / "world.json")
      << R"({"projects": [{"file": "plans/p.xml", "name": "Q.mpp"}]})";
  auto world = World::loadFile((dir / "world.json").string());
  Ref<Project> p = world->application()->ActiveProject();
  EXPECT_EQ(p->Name(), "Q.mpp");
  EXPECT_EQ(p->FullName(), (dir / "plans" / "p.xml").string());
  EXPECT_EQ(p->ProjectSummaryTask()->Name(), "PLAN");
  EXPECT_EQ(namesOf(p->GetTasks()), (std::vector<std::string>{"A", "B"}));
  std::filesystem::remove_all(dir);
}

TEST(WorldFormat, NullIsNoApplicationRunning) {
  // A null world differs from one with an empty list of projects: that one still has an
  // application, this one has none.
  auto world = World::load(nullptr);
  EXPECT_FALSE(world->running());
  EXPECT_TRUE(world->application().isNothing());
  EXPECT_EQ(world->save(), nullptr);
  EXPECT_EQ(errorOf([&] { world->createGlobal(); }), 429);
  // install makes this the world that attachApplication and platform() work on, so the 429 just
  // seen on the world itself must now come out of those two.
  install(world);
  EXPECT_EQ(errorOf([] { attachApplication(); }), 429);
  EXPECT_EQ(errorOf([] { platform().CreateGlobal(); }), 429);
  install(worldOf(R"({"projects": [{"name": "A"}]})"));
  EXPECT_EQ(attachApplication()->ActiveProject()->Name(), "A");
  // Leaves no world installed: the setting outlives the test, and a later one must not attach to
  // this world.
  install(nullptr);
  EXPECT_EQ(errorOf([] { attachApplication(); }), 429);
}

TEST(Selection, TheViewDecidesWhatCanBeRead) {
  // Left open after the selection key; the loop adds the value of a case and the closing brace.
  const char* base = R"({"projects": [{"name": "A", "tasks": [{"name": "T"}],
                                       "resources": [{"name": "R"}]}], "selection": )";
  // An error of 0 means that the call succeeds. The view, not the number of rows, decides: view
  // tasks with nothing selected gives an empty collection, while view none fails both calls.
  struct Case {
    const char* selection;
    int32_t tasksError, resourcesError;
    size_t count;
  } cases[] = {
      {R"({"tasks": [["A", 1]]})", 0, kNotAvailable, 1},
      {R"({"resources": [["A", 1]]})", kNotAvailable, 0, 1},
      {R"({"view": "none"})", kNotAvailable, kNotAvailable, 0},
      {R"({"view": "tasks"})", 0, kNotAvailable, 0},
  };
  for (const Case& c : cases) {
    auto world = worldOf(std::string(base) + c.selection + "}");
    Ref<Selection> s = world->application()->ActiveSelection();
    EXPECT_EQ(errorOf([&] { s->GetTasks(); }), c.tasksError) << c.selection;
    EXPECT_EQ(errorOf([&] { s->GetResources(); }), c.resourcesError) << c.selection;
    // Reads just the collection the case allows, because asking for the other would throw.
    size_t count = c.tasksError == 0       ? s->GetTasks()->Items().size()
                   : c.resourcesError == 0 ? s->GetResources()->Items().size()
                                           : 0;
    EXPECT_EQ(count, c.count) << c.selection;
  }
  auto none = worldOf(R"({"projects": []})");
  // Without a project the selection object itself cannot be had, a step earlier than in the cases
  // above.
  EXPECT_EQ(errorOf([&] { none->application()->ActiveSelection(); }), kNotAvailable);
}

TEST(Selection, ADeletedTaskLeavesTheSelection) {
  auto world = worldOf(R"({"projects": [{"name": "A", "tasks": [{"name": "T"}, {"name": "U"}]}],
                           "selection": {"tasks": [["A", 1], ["A", 2]]}})");
  // Taken before the deletion and read after it, so the collection must follow the world instead
  // of keeping its own list of rows.
  Ref<Tasks> selected = world->application()->ActiveSelection()->GetTasks();
  selected->Items()[0]->Delete();
  EXPECT_EQ(namesOf(selected), std::vector<std::string>{"U"});
}

class CallsTest : public ::testing::Test {
 protected:
  std::shared_ptr<World> world = worldOf(R"({"projects": [{"name": "A",
      "tasks": [{"name": "T1"}, {"name": "T2"}, {"name": "T3"}]}]})");
  Ref<Application> app = world->application();

  // Reads every task's name; the number of names read before a failure.
  int readNames() {
    int read = 0;
    // The range is evaluated once, so a full reading is ActiveProject, GetTasks, Items and three
    // times Name: 6 calls, the number the tests below count on.
    for (auto& t : app->ActiveProject()->GetTasks()->Items()) {
      t->Name();
      ++read;
    }
    return read;
  }
};

TEST_F(CallsTest, EveryCallIsCountedByMember) {
  world->resetCounts();
  readNames();
  EXPECT_EQ(world->calls("Application.ActiveProject"), 1);
  EXPECT_EQ(world->calls("Project.GetTasks"), 1);
  EXPECT_EQ(world->calls("Tasks.Items"), 1);
  EXPECT_EQ(world->calls("Task.Name"), 3);
  // A member that was not called gives 0 and has no entry in callCounts below.
  EXPECT_EQ(world->calls("Task.GetField"), 0);
  EXPECT_EQ(world->totalCalls(), 6);
  EXPECT_EQ(world->callCounts(), (std::map<std::string, int64_t>{{"Application.ActiveProject", 1},
                                                                 {"Project.GetTasks", 1},
                                                                 {"Tasks.Items", 1},
                                                                 {"Task.Name", 3}}));
  world->resetCounts();
  EXPECT_EQ(world->totalCalls(), 0);
  EXPECT_TRUE(world->callCounts().empty());
}

TEST_F(CallsTest, TheNthCallOfAMemberFails) {
  world->failCall("Task.Name", 2, 1004, "Chosen failure");
  try {
    readNames();
    FAIL() << "no failure";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.number(), 1004);
    EXPECT_EQ(e.description(), "Chosen failure");
  }
  EXPECT_EQ(world->calls("Task.Name"), 2);  // the failing call is counted
  EXPECT_EQ(readNames(), 3);                // one failure only
}

TEST_F(CallsTest, TheNthCallOfAnyMemberFails) {
  // n runs over the 6 calls of one reading. A failure ends the reading at once, so the total is n:
  // for n = 2, ActiveProject and GetTasks are counted and Items is not reached.
  for (int64_t n = 1; n <= 6; ++n) {
    world->resetCounts();
    world->failAnyCall(n, 91, "x");
    EXPECT_EQ(errorOf([&] { readNames(); }), 91) << n;
    EXPECT_EQ(world->totalCalls(), n);
  }
  // A reading has only 6 calls, so this failure stays armed; disarm removes it before it can hit
  // the next reading.
  world->failAnyCall(7, 91, "x");
  EXPECT_EQ(readNames(), 3);
  world->disarm();
  world->failCall("Task.Name", 1, 5, "x");
  // Had the failure armed before stayed, readNames would throw at T1; the hundredth call is far
  // out of its reach.
  world->failAnyCall(100, 5, "x");  // replaces the failure armed before
  EXPECT_EQ(readNames(), 3);
  EXPECT_THROW(world->failAnyCall(0, 5, "x"), std::invalid_argument);
}

// What three rounds of reading the three task names meet: "3" when all are read, else the
// error number and the names read before it.
std::vector<std::string> roundsWithFaults(const std::string& faults) {
  // One world serves the three rounds, so the counts run on from round to round, and a fault can
  // pass the first round and strike in a later one.
  auto world = worldOf(R"({"projects": [{"name": "A",
      "tasks": [{"name": "T1"}, {"name": "T2"}, {"name": "T3"}]}], "faults": )" +
                       faults + "}");
  Ref<Application> app = world->application();
  std::vector<std::string> rounds;
  for (int round = 0; round < 3; ++round) {
    // Declared outside the try block, because the handler needs the number of names read before
    // the throw.
    int read = 0;
    try {
      for (auto& t : app->ActiveProject()->GetTasks()->Items()) {
        t->Name();
        ++read;
      }
      rounds.push_back(std::to_string(read));
    } catch (const AutomationError& e) {
      rounds.push_back(std::to_string(e.number()) + " after " + std::to_string(read));
    }
  }
  return rounds;
}

struct FaultCase {
  const char* name;
  const char* faults;
  std::vector<std::string> rounds;
};

// A round makes 6 calls: ActiveProject, GetTasks, Items, then Name three times.
TEST(WorldFaults, FailTheChosenCalls) {
  // With Task.Name from 5, calls 1 to 3 pass in the first round, then 4 passes and 5 fails, giving
  // 1004 after 1, and call 6 fails at once in the third. With any member from 8, the first round
  // uses 6 calls, 7 is ActiveProject and 8 is GetTasks, so no name is read. With Task.Name failing
  // at 1 and 3, the failed call counts too: the second round makes call 2, then fails at call 3,
  // giving 6 after 1.
  const FaultCase cases[] = {
      {"none", "[]", {"3", "3", "3"}},
      {"second call of a member",
       R"([{"member": "Task.Name", "call": 2, "number": 1004}])",
       {"1004 after 1", "3", "3"}},
      {"every call from the fifth on",
       R"([{"member": "Task.Name", "from": 5, "number": 1004}])",
       {"3", "1004 after 1", "1004 after 0"}},
      {"fourth call of any member",
       R"([{"member": "*", "call": 4, "number": 91}])",
       {"91 after 0", "3", "3"}},
      {"any member from the eighth on",
       R"([{"member": "*", "from": 8, "number": 70}])",
       {"3", "70 after 0", "70 after 0"}},
      {"two faults of one member count on their own",
       R"([{"member": "Task.Name", "call": 1, "number": 5},
           {"member": "Task.Name", "call": 3, "number": 6}])",
       {"5 after 0", "6 after 1", "3"}},
      {"the first of two faults meeting one call fails it",
       R"([{"member": "Project.GetTasks", "call": 2, "number": 7},
           {"member": "*", "call": 8, "number": 9}])",
       {"3", "7 after 0", "3"}},
      {"a member never called",
       R"([{"member": "Task.Delete", "call": 1, "number": 5}])",
       {"3", "3", "3"}},
  };
  // Where two faults meet one call, the second GetTasks is also call 8 overall. The fault listed
  // first gives its number 7, and the other is not put off to a later call, so the third round
  // reads 3 names.
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(roundsWithFaults(c.faults), c.rounds);
  }
}

TEST(WorldFaults, FailWithTheMessageGivenOrTheStandardText) {
  // Call 1 carries its own message; call 2 gives none and gets the standard text for error 91. The
  // loop lists the texts in the order of the calls.
  auto world = worldOf(R"({"projects": [{"name": "A"}], "faults": [
      {"member": "Application.ActiveProject", "call": 1, "number": 1004,
       "message": "Disk not ready"},
      {"member": "Application.ActiveProject", "call": 2, "number": 91}]})");
  Ref<Application> app = world->application();
  for (const char* text : {"Disk not ready", "Object variable or With block variable not set"}) {
    try {
      app->ActiveProject();
      ADD_FAILURE() << "no failure";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.description(), text);
    }
  }
  EXPECT_EQ(errorOf([&] { app->ActiveProject(); }), 0);
  EXPECT_EQ(world->calls("Application.ActiveProject"), 3);  // the failing calls are counted
}

TEST(WorldFaults, ArmingFromCodeReplacesThemAndAddingKeepsThem) {
  auto world = worldOf(R"({"projects": [{"name": "A"}],
                           "faults": [{"member": "*", "from": 1, "number": 5}]})");
  Ref<Application> app = world->application();
  // Joins the world's fault instead of replacing it, so both match the next call.
  world->addFault({"Application.ActiveProject", 1, false, 6, "added"});
  EXPECT_EQ(errorOf([&] { app->ActiveProject(); }), 5);  // the world's fault comes first
  // Replaces both the world's fault and the added one, and counts from here: although a call was
  // made before, the next one passes, the second fails with 7 and the third passes again.
  world->failAnyCall(2, 7, "armed");
  EXPECT_EQ(errorOf([&] { app->ActiveProject(); }), 0);
  EXPECT_EQ(errorOf([&] { app->ActiveProject(); }), 7);
  EXPECT_EQ(errorOf([&] { app->ActiveProject(); }), 0);
}

TEST(WorldFaults, BadFaultsNameThePlace) {
  // A fault needs a member, exactly one of call and from, and a number that is a non-zero 32-bit
  // value; message is optional and other keys are refused. A member is * or has the form
  // Class.Member. 18446744073709551615 must be refused by its range and not wrap to a negative
  // number on conversion. The last case shows that a good first fault does not end the check.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"member": "*", "call": 1, "number": 5})", "faults: expected a list of faults"},
      {R"([7])", "faults[0]: expected an object"},
      {R"([{"call": 1, "number": 5}])", "faults[0]: expected a \"member\""},
      {R"([{"member": 5, "call": 1, "number": 5}])", "faults[0].member: expected a text"},
      {R"([{"member": "Name", "call": 1, "number": 5}])",
       "faults[0].member: expected a member as \"Class.Member\""},
      {R"([{"member": "Task.", "call": 1, "number": 5}])", "faults[0].member: expected a member"},
      {R"([{"member": "Task.Get Field", "call": 1, "number": 5}])",
       "faults[0].member: expected a member"},
      {R"([{"member": "*", "number": 5}])", "faults[0]: expected \"call\""},
      {R"([{"member": "*", "call": 1, "from": 2, "number": 5}])", "faults[0]: expected \"call\""},
      {R"([{"member": "*", "call": 0, "number": 5}])",
       "faults[0].call: expected a number from 1 to 2147483647"},
      {R"([{"member": "*", "from": 1.5, "number": 5}])", "faults[0].from: expected a whole number"},
      {R"([{"member": "*", "call": 18446744073709551615, "number": 5}])",
       "faults[0].call: expected a number from 1"},
      {R"([{"member": "*", "call": 1}])", "faults[0]: expected a \"number\""},
      {R"([{"member": "*", "call": 1, "number": 0}])", "faults[0].number: 0 is no error"},
      {R"([{"member": "*", "call": 1, "number": 2147483648}])",
       "faults[0].number: expected a number from -2147483648 to 2147483647"},
      {R"([{"member": "*", "call": 1, "number": "5"}])", "faults[0].number: expected a number"},
      {R"([{"member": "*", "call": 1, "number": 5, "message": 5}])",
       "faults[0].message: expected a text"},
      {R"([{"member": "*", "call": 1, "number": 5, "times": 2}])", "faults[0].times: unknown key"},
      {R"([{"member": "*", "call": 1, "number": 5}, {}])", "faults[1]: expected a \"member\""},
  };
  for (const auto& [faults, message] : cases) {
    SCOPED_TRACE(faults);
    try {
      worldOf(std::string(R"({"faults": )") + faults + "}");
      ADD_FAILURE() << "loaded";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace marlowick::sim::testing
