// Field text by field id: what reading shows after writing a text, the texts a field refuses,
// derived fields, and the field-name lookup.
#include <string>
#include <vector>

#include "common/convert.hpp"
#include "sim/model/errors.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

// Checks the text interface of task and resource rows: a field name is turned into an id for the
// task or the resource family, a text is written under that id, and the row is read back to see
// how it is shown or that a refusal changed nothing. Tables of cases run in order against one row,
// so a later case starts from what earlier ones wrote. FieldKeywordTest runs single cases on the
// same fixture, and the tests for WBS codes and project names build worlds of their own because
// they need other rows or projects.
class FieldsTest : public ::testing::Test {
 protected:
  // B1, at outline level 2, makes B a summary task. Its links are to A (uid 1) and C (uid 4): type
  // 3 with lag 960 reads as 1SS+2 days, as 960 minutes are two days of 8 hours, and type 1 without
  // lag reads as a bare 4. Tests below count on these numbers.
  std::shared_ptr<World> world = worldOf(R"({"projects": [{"name": "Plan", "tasks": [
      {"name": "A"}, {"name": "B"}, {"name": "B1", "outlineLevel": 2,
       "predecessors": [{"uid": 1, "type": 3, "lag": 960}, {"uid": 4, "type": 1, "lag": 0}],
       "assignments": [{"resource": 1}, {"resource": 2}]}, {"name": "C"}],
      "resources": [{"name": "Anna"}, {"name": "Bob"}]}]})");
  Ref<Application> app = world->application();
  Ref<Project> plan = app->ActiveProject();

  int32_t id(const std::string& name, int32_t family) {
    return CLng(app->FieldNameToFieldConstant(name, family));
  }
  Ref<Task> task(const std::string& name) { return taskNamed(plan, name); }
  Ref<Resource> anna() { return plan->GetResources()->Items()[0]; }

  // A write the row refuses: raised by SetField, and given back as a value by TrySetField
  // (nothing thrown), the field's text unchanged either way.
  template <class Row>
  void expectRefused(const Ref<Row>& row, int32_t fieldId, const std::string& text) {
    const std::string before = row->GetField(fieldId);
    EXPECT_EQ(errorOf([&] { row->SetField(fieldId, text); }), kInvalidArgument);
    // The two ways of writing must agree on the error but not on how it arrives, so an exception
    // from TrySetField is caught here and reported as a failure. ASSERT_FALSE leaves this helper,
    // not the calling test, which goes on with its next case.
    try {
      Outcome<Variant> written = row->TrySetField(fieldId, text);
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().number(), kInvalidArgument);
      EXPECT_EQ(written.error().description(), kInvalidArgumentText);
    } catch (const AutomationError& e) {
      ADD_FAILURE() << "the refusal was raised: " << e.description();
    }
    EXPECT_EQ(row->GetField(fieldId), before);
  }
};

struct Written {
  const char* field;
  const char* text;
  const char* shown;
};

TEST_F(FieldsTest, TaskFieldsShowWhatWasWrittenAsTheApplicationShowsIt) {
  // A missing part is filled in by the field's kind: a bare date is 8:00 AM in Start and Date1 but
  // 5:00 PM in Finish and Finish3, and a bare 1 is a day in Duration1 while a bare 8 is hours in
  // Work. PT12H0M0S comes out in days, 12 hours / 8 = 1.5 days.
  const Written cases[] = {
      {"Name", "Design", "Design"},
      {"Notes", "line one", "line one"},
      {"Start", "1/6/2025", "1/6/2025 8:00 AM"},
      {"Start", "2025-01-07T09:30:00", "1/7/2025 9:30 AM"},
      {"Start", "1/6/2025 8:00:00 AM", "1/6/2025 8:00 AM"},
      {"Start", "Mon 1/6/25 1:05 PM", "1/6/2025 1:05 PM"},
      {"Finish", "1/10/2025", "1/10/2025 5:00 PM"},
      {"Finish", "1/10/2025 12:00 PM", "1/10/2025 12:00 PM"},
      {"Priority", "700", "700"},
      {"Priority", "700.5", "700"},
      {"% Complete", "50%", "50%"},
      {"% Complete", "100", "100%"},
      {"Type", "fixed duration", "Fixed Duration"},
      {"Type", "2", "Fixed Work"},
      {"WBS", "1.2", "1.2"},
      {"Hyperlink", "Drawing", "Drawing"},
      {"Hyperlink Address", "/docs/a.pdf", "/docs/a.pdf"},
      {"Hyperlink Href", "/docs/b.pdf#p2", "/docs/b.pdf#p2"},
      {"Text30", "T-100", "T-100"},
      {"Number1", " 1.5 ", "1.5"},
      {"Number1", "1e308", "1E+308"},
      {"Date1", "1/1/0050", "1/1/0050 8:00 AM"},  // not "1/1/50", which reads as 1950
      {"Flag1", "true", "Yes"},
      {"Flag1", "0", "No"},
      {"Date1", "1/6/2025 1:15 PM", "1/6/2025 1:15 PM"},
      {"Date1", "na", "NA"},
      {"Finish3", "2025-02-03", "2/3/2025 5:00 PM"},
      {"Duration1", "5d", "5 days"},
      {"Duration1", "1", "1 day"},
      // A duration shows in the unit it was given in, as the application shows it.
      {"Duration1", "12h", "12 hrs"},
      {"Duration1", "1 hr", "1 hr"},
      {"Duration1", "40 hrs", "40 hrs"},
      {"Duration1", "0.5d", "0.5 days"},
      {"Duration1", "90 mins", "90 mins"},
      {"Duration1", "1w", "1 wk"},
      {"Duration1", "9 wks", "9 wks"},
      {"Duration1", "11mo", "11 mons"},
      {"Duration1", "2ed", "2 edays"},
      {"Duration1", "1 eday", "1 eday"},
      {"Duration1", "3 emins", "3 emins"},
      {"Duration1", "6 ehrs", "6 ehrs"},
      {"Duration1", "1 ewk", "1 ewk"},
      {"Duration1", "12 emons", "12 emons"},
      {"Duration1", "5 days?", "5 days"},
      {"Duration1", "PT12H0M0S", "1.5 days"},
      {"Work", "8", "8 hrs"},
      {"Work", "1d", "8 hrs"},
      {"Cost1", "1234.5", "$1,234.50"},
      {"Cost1", "$5", "$5.00"},
      {"Outline Code1", "A.B", "A.B"},
      {"% Work Complete", "25", "25%"},
  };
  // The cases share one task and the checks after the loop read what the last write to a field
  // left, so the order of the table matters.
  Ref<Task> a = task("A");
  for (const Written& c : cases) {
    a->SetField(id(c.field, pjTask), c.text);
    EXPECT_EQ(a->GetField(id(c.field, pjTask)), c.shown) << c.field << " = " << c.text;
  }
  // Writing Hyperlink Href set two fields: /docs/b.pdf#p2 is split at the #, and the part before
  // it replaced the /docs/a.pdf written just earlier.
  EXPECT_EQ(a->GetField(id("Hyperlink Address", pjTask)), "/docs/b.pdf");
  EXPECT_EQ(a->GetField(id("Hyperlink SubAddress", pjTask)), "p2");
  EXPECT_EQ(a->Priority(), Variant(700));
  EXPECT_EQ(CStr(a->Finish()), "1/10/2025 12:00:00 PM");
}

TEST_F(FieldsTest, TaskFieldsRefuseTextsTheyCannotTake) {
  // Some refusals hang on the field and not on the text: Date1 takes NA but Start does not, and
  // Duration1 takes 2ed but Work does not. Outline Level 3 would put B two levels below A, the row
  // before it, while a later test shows 2 being accepted.
  const std::pair<const char*, std::string> cases[] = {
      {"Start", "soon"},
      {"Start", "NA"},
      {"Start", "13/1/2025"},
      {"Finish", "2/30/2025"},
      {"Start", "1/6/2025 13:00 PM"},
      {"Priority", "1001"},
      {"Priority", "abc"},
      {"% Complete", "101"},
      {"Type", "Fixed Cost"},
      {"Number1", "abc"},
      {"Flag1", "maybe"},
      {"Duration1", "5 fortnights"},
      {"Duration1", "-1d"},
      {"Work", "2ed"},
      {"Cost1", "abc"},
      // Larger than a cost is shown to the cent (1e300 used to overflow the cents and crash).
      {"Cost1", "1e300"},
      {"Cost1", "-92233720368547758.07"},
      {"Cost1", "1000000000000.01"},
      // Shown to 15 digits, rounded past the largest double.
      {"Number1", "1.7976931348623157e308"},
      {"Status", "Complete"},
      {"ID", "5"},
      {"Unique ID", "9"},
      {"Summary", "Yes"},
      {"Predecessors", "1"},
      {"Outline Level", "3"},
      {"Text1", std::string(256, 'x')},
  };
  Ref<Task> b = task("B");
  for (const auto& [field, text] : cases) {
    SCOPED_TRACE(std::string(field) + " = " + text);
    expectRefused(b, id(field, pjTask), text);
  }
  Outcome<Variant> unknown = b->TrySetField(12345, "x");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().number(), kInvalidArgument);
  // A write that is taken gives back an empty Variant, so the Outcome itself, not its value, tells
  // success from refusal.
  Outcome<Variant> taken = b->TrySetField(id("Number1", pjTask), "2");
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, Variant());
  EXPECT_EQ(b->GetField(id("Number1", pjTask)), "2");
  // Ids that no field has: beside the task fields' ids, between them, past them, negative.
  for (int32_t unknownId : {12345, 0x0B400001, 0x0B400000 + 0xFFFF, 0x0B410000 + 14, 0x0B3F000E, -1,
                            -0x0B40000E, 0x7FFFFFFF}) {
    SCOPED_TRACE(unknownId);
    EXPECT_EQ(errorOf([&] { b->GetField(unknownId); }), kInvalidArgument);
    EXPECT_FALSE(b->TrySetField(unknownId, "x"));
  }
  EXPECT_EQ(errorOf([&] { b->GetField(id("Name", pjResource)); }), kInvalidArgument);
  EXPECT_EQ(errorOf([&] { b->SetPriority(Variant("high")); }), kInvalidArgument);
  EXPECT_EQ(errorOf([&] { b->SetStart(Variant("someday")); }), kInvalidArgument);
}

TEST_F(FieldsTest, DerivedTaskFields) {
  // Written is used with other roles here: the first member names the task, the second the field
  // and the third the text expected.
  const Written cases[] = {
      {"B1", "ID", "3"},
      {"B1", "Unique ID", "3"},
      {"B1", "Outline Level", "2"},
      {"B1", "Outline Number", "2.1"},
      {"B", "Summary", "Yes"},
      {"A", "Summary", "No"},
      {"B1", "Predecessors", "1SS+2 days,4"},
      {"A", "Successors", "3SS+2 days"},
      {"B1", "Resource Names", "Anna,Bob"},
      {"A", "Status", "Future Task"},
  };
  for (const Written& c : cases) {
    EXPECT_EQ(task(c.field)->GetField(id(c.text, pjTask)), c.shown) << c.field << " " << c.text;
  }
  struct Status {
    const char* percent;
    const char* shown;
  } statuses[] = {
      {"0", "Future Task"}, {"1", "On Schedule"}, {"99", "On Schedule"}, {"100", "Complete"}};
  for (const Status& s : statuses) {
    task("A")->SetField(id("% Complete", pjTask), s.percent);
    EXPECT_EQ(task("A")->GetField(id("Status", pjTask)), s.shown) << s.percent;
  }
}

TEST_F(FieldsTest, WritingTheOutlineLevelMovesTheSubtasksAlong) {
  // B goes from level 1 to 2 and so under A; B1 was one level below B and has to stay so, which
  // takes it from 2 to 3.
  task("B")->SetField(id("Outline Level", pjTask), "2");
  EXPECT_EQ(task("B")->OutlineParent()->Name(), "A");
  EXPECT_EQ(task("B1")->GetField(id("Outline Level", pjTask)), "3");
  EXPECT_EQ(task("B1")->OutlineParent()->Name(), "B");
}

TEST_F(FieldsTest, ResourceFields) {
  // Units and rates are completed when shown: 50 becomes 50% and 50/hr becomes $50.00/hr. Type
  // takes either a name or its number, 0 being Work.
  const Written cases[] = {
      {"Name", "Anna K", "Anna K"},     {"Email Address", "anna@example.com", "anna@example.com"},
      {"Type", "material", "Material"}, {"Type", "0", "Work"},
      {"Max Units", "50", "50%"},       {"Standard Rate", "50/hr", "$50.00/hr"},
      {"Text30", "R-1", "R-1"},         {"Start", "1/6/2025", "1/6/2025 8:00 AM"},
  };
  Ref<Resource> r = anna();
  for (const Written& c : cases) {
    r->SetField(id(c.field, pjResource), c.text);
    EXPECT_EQ(r->GetField(id(c.field, pjResource)), c.shown) << c.field << " = " << c.text;
  }
  r->SetField(id("Type", pjResource), "2");
  EXPECT_EQ(r->Type(), 2);
  EXPECT_EQ(r->GetField(id("ID", pjResource)), "1");
  for (auto [field, text] : {std::pair{"Name", "a,b"},
                             {"Name", "[x]"},
                             {"Type", "Labor"},
                             {"Max Units", "-5"},
                             {"Standard Rate", "1e300/hr"},
                             {"ID", "3"},
                             {"Number2", "x"}}) {
    SCOPED_TRACE(std::string(field) + " = " + text);
    expectRefused(r, id(field, pjResource), text);
  }
  EXPECT_EQ(errorOf([&] { r->GetField(id("Name", pjTask)); }), kInvalidArgument);
}

// Codes generated from the outline follow it while every row keeps its own: writing a row's own
// code back keeps them generated, any other code makes them the user's.
TEST(WbsCodes, StayGeneratedWhileEveryRowKeepsItsOwn) {
  // All three worlds start with codes equal to the outline numbers 1, 2, 3. Writing 2 or an empty
  // text to B leaves them generated, so the row added at the top becomes 1 and the others move up.
  // X makes them the user's: A, B and C keep 1, X and 3, and the new row gets no code.
  const struct {
    const char* written;
    std::vector<std::string> afterInsert;  // after a task is added at the top
  } cases[] = {
      {"2", {"1", "2", "3", "4"}},
      {"", {"1", "2", "3", "4"}},
      {"X", {"", "1", "X", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    auto world = worldOf(R"({"projects": [{"name": "Plan", "tasks": [
        {"name": "A", "wbs": "1"}, {"name": "B", "wbs": "2"}, {"name": "C", "wbs": "3"}]}]})");
    Ref<Project> plan = world->application()->ActiveProject();
    const int32_t wbs = CLng(world->application()->FieldNameToFieldConstant("WBS", pjTask));
    plan->GetTasks()->Items()[1]->SetField(wbs, c.written);
    plan->GetTasks()->Add(Variant("New"), Variant(1));
    std::vector<std::string> codes;
    for (const Ref<Task>& task : plan->GetTasks()->Items()) codes.push_back(task->GetField(wbs));
    EXPECT_EQ(codes, c.afterInsert);
  }
}

// A row added at the end, or a row whose code is written empty, has its own code generated from
// the row before it; every code stays the row's outline number.
TEST(WbsCodes, RowsAddedAtTheEndFollowTheOutline) {
  // With 1 and 1.1 given, the added rows join B at level 2 as 1.2 and 1.3. A blank row has no code
  // and is passed over, so 1.2 still follows 1.1. A lone 9 is not the outline number 1, which
  // marks the codes as the user's, and an empty project has no row to follow; both leave the new
  // codes empty.
  const struct {
    const char* tasks;
    std::vector<std::string> codes;  // after two rows are added at the end, one code emptied
  } cases[] = {
      {R"([{"name": "A", "wbs": "1"}])", {"1", "2", "3"}},
      {R"([{"name": "A", "wbs": "1"}, {"name": "B", "wbs": "1.1", "outlineLevel": 2}])",
       {"1", "1.1", "1.2", "1.3"}},
      {R"([{"name": "A", "wbs": "1"}, {"name": "B", "wbs": "1.1", "outlineLevel": 2},
           {"blank": true}])",
       {"1", "1.1", "", "1.2", "1.3"}},
      {R"([{"name": "A", "wbs": "9"}])", {"9", "", ""}},  // the user's codes: none generated
      {"[]", {"", ""}},                                   // no row's code to follow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tasks);
    auto world =
        worldOf(std::string(R"({"projects": [{"name": "Plan", "tasks": )") + c.tasks + "}]}");
    Ref<Project> plan = world->application()->ActiveProject();
    const int32_t wbs = CLng(world->application()->FieldNameToFieldConstant("WBS", pjTask));
    plan->GetTasks()->Add(Variant("New"), Variant());
    plan->GetTasks()->Add(Variant("Newer"), Variant());
    auto items = plan->GetTasks()->Items();
    // Empties the code of New, the first of the two added rows. The expected lists still hold its
    // outline number where codes are generated, so the empty text was replaced by a generated one.
    // Two rows were just added, so size() - 2 cannot wrap around.
    items[items.size() - 2]->SetField(wbs, "");
    std::vector<std::string> codes;
    // A blank row comes as a null Ref in Items(), so it is tested before GetField is called
    // through it.
    for (const Ref<Task>& task : items) codes.push_back(task ? task->GetField(wbs) : "");
    EXPECT_EQ(codes, c.codes);
  }
}

TEST_F(FieldsTest, FieldNamesAreLookedUpByTableNameOrTitle) {
  // The family decides which table is searched: Text30 is 188744016 for a task and 205521140 for a
  // resource. Letter case does not count.
  struct Case {
    const char* name;
    int32_t family;
    int32_t id;
  } cases[] = {
      {"Text30", pjTask, 188744016},
      {"TEXT30", pjTask, 188744016},
      {"text30", pjResource, 205521140},
      {"Name", pjTask, 188743694},
      {"Email Address", pjResource, 205520931},
      {"e-mail address", pjResource, 205520931},
      {"% Complete", pjTask, 188743712},
      {"Outline Code1", pjTask, 188744096},
      // Letters beyond ASCII that upper-case to ASCII ones: long s to S, dotless i to I.
      {"\u017Ftart", pjTask, 188743715},
      {"Max Un\u0131ts", pjResource, 205520900},
  };
  for (const Case& c : cases) {
    Variant found = app->FieldNameToFieldConstant(c.name, c.family);
    EXPECT_EQ(found, Variant(c.id)) << c.name;
  }
  // Spaces are part of the name, so Text30 with one space after it is unknown. RevName is refused
  // here and found a few lines below, once a field has that title.
  for (auto [name, family] : {std::pair<std::string, int32_t>{"RevName", pjTask},
                              {"Email Address", pjTask},
                              {"Text30 ", pjTask},
                              {"Text30", 2},
                              {"Text30" + std::string(70, ' '), pjTask},
                              {std::string(200, 'x'), pjTask}}) {
    EXPECT_EQ(errorOf([&] { app->FieldNameToFieldConstant(name, family); }), kInvalidArgument)
        << name;
  }
  int32_t text30 = 188744016;
  app->CustomFieldRename(text30, "RevName", "RevName");
  EXPECT_EQ(app->FieldNameToFieldConstant("revname", pjTask), Variant(188744016));
  EXPECT_EQ(errorOf([&] { app->FieldNameToFieldConstant("RevName", pjResource); }),
            kInvalidArgument);
  // Name is a built-in field, not a custom one, and takes no title.
  int32_t name = 188743694;
  EXPECT_EQ(errorOf([&] { app->CustomFieldRename(name, "Title", "Title"); }), kInvalidArgument);
  // The title is the active project's.
  EXPECT_EQ(world->save()["projects"][0]["fieldTitles"],
            nlohmann::json({{"188744016", "RevName"}}));
  EXPECT_FALSE(world->save().contains("fieldTitles"));
}

// Keywords in field texts (AM/PM, duration units, Yes/No, a rate's "/hr") in any letter case.
struct KeywordCase {
  const char* name;
  int32_t family;
  const char* field;
  const char* text;
  const char* shown;
};

void PrintTo(const KeywordCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface, not TestWithParam, since FieldsTest already derives from
// ::testing::Test and a second such base would be ambiguous.
class FieldKeywordTest : public FieldsTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(FieldKeywordTest, MatchesInAnyLetterCase) {
  const KeywordCase& c = GetParam();
  int32_t field = id(c.field, c.family);
  if (c.family == pjTask) {
    task("A")->SetField(field, c.text);
    EXPECT_EQ(task("A")->GetField(field), c.shown);
  } else {
    anna()->SetField(field, c.text);
    EXPECT_EQ(anna()->GetField(field), c.shown);
  }
}

// Input is matched in any letter case but shown in one spelling, so 3 eDays reads back as 3 edays
// and $10/HR as $10.00/hr. The first member becomes the suffix of the test's name, so it has to be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldKeywordTest,
    ::testing::Values(
        KeywordCase{"LowerPm", pjTask, "Start", "1/6/2025 1:05 pm", "1/6/2025 1:05 PM"},
        KeywordCase{"MixedAm", pjTask, "Finish", "1/10/2025 11:30 aM", "1/10/2025 11:30 AM"},
        KeywordCase{"UpperDays", pjTask, "Duration1", "2 DAYS", "2 days"},
        KeywordCase{"MixedElapsedDays", pjTask, "Duration1", "3 eDays", "3 edays"},
        KeywordCase{"UpperHours", pjTask, "Work", "8 HRS", "8 hrs"},
        KeywordCase{"UpperYes", pjTask, "Flag1", "YES", "Yes"},
        KeywordCase{"MixedFalse", pjTask, "Flag1", "fAlSe", "No"},
        KeywordCase{"UpperPerHour", pjResource, "Standard Rate", "$10/HR", "$10.00/hr"}),
    [](const auto& info) { return std::string(info.param.name); });

// Letter case is folded beyond ASCII, as task names and titles are often German or Polish.
TEST_F(FieldsTest, FieldTitlesMatchInAnyLetterCaseBeyondAscii) {
  int32_t text30 = 188744016;
  app->CustomFieldRename(text30, "Länge", "Länge");
  for (const char* spelling : {"Länge", "LÄNGE", "länge"}) {
    EXPECT_EQ(app->FieldNameToFieldConstant(spelling, pjTask), Variant(text30)) << spelling;
  }
  // Folding the case does not drop the diaeresis: a and ä stay different letters.
  EXPECT_EQ(errorOf([&] { app->FieldNameToFieldConstant("Lange", pjTask); }), kInvalidArgument);
}

TEST(ProjectLookup, ProjectNamesMatchInAnyLetterCaseBeyondAscii) {
  auto world = worldOf(R"({"projects": [{"name": "Żuraw"}, {"name": "Élève"}]})");
  auto projects = world->application()->GetProjects();
  // Ż and ż take two bytes each in UTF-8, so a match that folds ASCII letters byte by byte would
  // miss the first two spellings.
  for (const char* spelling : {"ŻURAW", "żuraw", "Żuraw"}) {
    EXPECT_EQ(projects->Item(Variant(spelling))->Name(), "Żuraw") << spelling;
  }
  EXPECT_EQ(projects->Item(Variant("éLÈVE"))->Name(), "Élève");
  EXPECT_EQ(errorOf([&] { projects->Item(Variant("Zuraw")); }), kInvalidArgument);
}

}  // namespace
}  // namespace marlowick::sim::testing
