// Revision names through the host's keywords: the lists of unnamed rows, the fills that name
// exactly those rows, and the clean.
#include "sync/revision_names.hpp"

#include "common/convert.hpp"
#include "diagnostics/error_state.hpp"
#include "msproject/connection.hpp"
#include "msproject/revision_fields.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::linkedTask;
using testing::Names;
using testing::plan;
using testing::row;
using testing::world;

// Values as a host sends them: index 0 is never read.
Variant values(std::vector<std::string> names) {
  Array a;
  a.items.push_back(Variant("index 0 is not read"));
  for (std::string& n : names) a.items.push_back(Variant(std::move(n)));
  return Variant(std::move(a));
}

class RevisionNamesTest : public testing::SyncTest {
 protected:
  Names list(const char* keyword, const std::string& objid = "ROOT") {
    const Variant result = call("GetValue", {objid, keyword});
    return texts(*result.as<Collection>());
  }
  void fill(const char* keyword, const Variant& v, const std::string& objid = "ROOT") {
    call("SetValue", {objid, keyword, v});
  }
  // The field's title in the active project, which holds the titles it uses.
  std::string title(int32_t fieldId) const {
    const json saved = world_->save();
    const std::string key = std::to_string(fieldId);
    const std::string active = world_->application()->ActiveProject()->Name();
    for (const json& project : saved["projects"]) {
      if (project["name"] != active) continue;
      if (!project.contains("fieldTitles") || !project["fieldTitles"].contains(key)) return "";
      return project["fieldTitles"][key].get<std::string>();
    }
    return "";
  }
};

// One row per kind: the list names the candidates in walk order, the fill writes the values
// from index 1, trimmed, into exactly those rows and labels the field.
TEST_F(RevisionNamesTest, TheFillNamesExactlyTheRowsTheListGave) {
  struct Check {
    const char* rows;
    size_t index;
    const char* field;
    const char* value;
  };
  const struct {
    const char* listKeyword;
    const char* fillKeyword;
    json plan;
    Names listed;
    std::vector<Check> after;
    int32_t labelled;
    const char* label;
  } cases[] = {
      {"EMPTYREVTASKNAMES",
       "FILLEMPTYREVTASK",
       // A field holding one blank is named already.
       plan("Plan", "/data/Plan.mpp",
            {row("Design"), row("Review", "R-2"), row("Issue"), row("Blank", " ")}),
       {"Design", "Issue"},
       {{"tasks", 0, "Text30", "A"},
        {"tasks", 1, "Text30", "R-2"},
        {"tasks", 2, "Text30", "B"},
        {"tasks", 3, "Text30", " "}},
       0x0B400150,
       "RevName"},
      {"EMPTYREVRESNAMES",
       "FILLEMPTYREVRES",
       plan("Plan", "/data/Plan.mpp", {}, {}, {row("Anna"), row("Ben", "R-1"), row("Cleo")}),
       {"Anna", "Cleo"},
       {{"resources", 0, "Text30", "A"},
        {"resources", 1, "Text30", "R-1"},
        {"resources", 2, "Text30", "B"}},
       0x0C4000F4,
       "RevName"},
      // Only linked tasks are external files, listed trimmed; the task name field is not touched.
      {"EMPTYREVEXTFILENAMES",
       "FILLEMPTYREVEXTFILE",
       plan("Plan", "/data/Plan.mpp",
            {linkedTask(" Drawing ", "/d.pdf"), linkedTask("Datasheet", "/s.pdf", "", "F-1"),
             row("Plain"), linkedTask("Model", "/m.ifc", "T-4")}),
       {"Drawing", "Model"},
       {{"tasks", 0, "Text29", "A"},
        {"tasks", 1, "Text29", "F-1"},
        {"tasks", 2, "Text29", ""},
        {"tasks", 3, "Text29", "B"},
        {"tasks", 3, "Text30", "T-4"}},
       0x0B40014F,
       "HyperLinkRevName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listKeyword);
    start(world({c.plan}));
    EXPECT_EQ(list(c.listKeyword), c.listed);
    fill(c.fillKeyword, values({" A ", "B"}));
    EXPECT_EQ(errorNumber(), 0);
    for (const Check& check : c.after) {
      EXPECT_EQ(savedField(0, check.rows, check.index, check.field), check.value)
          << check.rows << " " << check.index << " " << check.field;
    }
    EXPECT_EQ(title(c.labelled), c.label);
    EXPECT_TRUE(list(c.listKeyword).empty());

    // Nothing is left to fill; the field is labelled all the same.
    world_->resetCounts();
    fill(c.fillKeyword, values({"C", "D"}));
    EXPECT_EQ(world_->calls("Application.CustomFieldRename"), 1);
    EXPECT_EQ(world_->calls("Task.SetField") + world_->calls("Resource.SetField"), 0);
  }
}

// Across a family the list and the fill walk the same rows in the same order: the n-th name
// listed is the row that receives value n, in the master and in the project it inserts, and no
// row of the inserted project is listed or filled twice.
TEST_F(RevisionNamesTest, TheListAndTheFillOfAFamilyAddressTheSameRows) {
  start(world({plan("Master", "/data/Master.mpp",
                    {row("Design"), row("Review", "M-1"), row("Issue")}, {"/data/Sub.mpp"}),
               plan("Sub", "/data/Sub.mpp", {row("Piles"), row("Caps")})}));
  const Names listed = list("EMPTYREVTASKNAMES");
  EXPECT_EQ(listed, (Names{"/data/Sub.mpp", "Design", "Issue", "Piles", "Caps"}));
  std::vector<std::string> names;
  for (const std::string& name : listed) names.push_back("N-" + name);
  fill("FILLEMPTYREVTASK", values(names));
  EXPECT_EQ(errorNumber(), 0);
  // Each row now carries the name made from what the list called it.
  const Variant records = call("GetValue", {"ROOT", "PM_TASKS"});
  Names pairs;
  for (const Variant& record : *records.as<Collection>()) {
    const Dictionary& d = *record.as<Dictionary>();
    pairs.push_back(d.item("RevDes").asString() + " " + d.item("RevName").asString());
  }
  EXPECT_EQ(pairs, (Names{"/data/Sub.mpp N-/data/Sub.mpp", "Design N-Design", "Review M-1",
                          "Issue N-Issue", "Piles N-Piles", "Caps N-Caps"}));
  EXPECT_TRUE(list("EMPTYREVTASKNAMES").empty());
}

// The task fill rebuilds the task dictionary with the new names; the others rebuild nothing.
TEST_F(RevisionNamesTest, TheTaskFillRebuildsTheTaskDictionary) {
  start(world(
      {plan("Plan", "/data/Plan.mpp", {row("Design"), row("Review", "R-2")}, {}, {row("Anna")})}));
  fill("FILLEMPTYREVRES", values({"P-1"}));
  fill("FILLEMPTYREVEXTFILE", values({}));
  EXPECT_FALSE(gTaskDict);
  EXPECT_FALSE(gResDict);
  fill("fillEmptyRevTask", values({"D-1"}));
  EXPECT_EQ(keys(gTaskDict), (Names{"D-1", "R-2"}));
  EXPECT_FALSE(gResDict);
}

// The selection decides, across projects, whatever document the ID names.
TEST_F(RevisionNamesTest, SelectedOnlyTakesTheSelectedRowsOfAnyProject) {
  json w =
      world({plan("Master", "/data/Master.mpp",
                  {row("M-unnamed"), row("M-other"), row("M-named", "M-1")}, {"/data/Sub.mpp"}),
             plan("Sub", "/data/Sub.mpp", {row("S-unnamed"), row("S-named", "S-1")})});
  // Master's uid 1 is the row standing for Sub.
  w["selection"]["tasks"] =
      json::array({json::array({"Sub.mpp", 1}), json::array({"Sub.mpp", 2}),
                   json::array({"Master.mpp", 4}), json::array({"Master.mpp", 2})});
  start(w);
  EXPECT_EQ(list("SELECTEDEMPTYREVTASKNAMES", "NOSUCHDOC"), (Names{"S-unnamed", "M-unnamed"}));
  EXPECT_EQ(errorNumber(), 0);
  fill("FILLSELECTEDEMPTYREVTASK", values({"X", "Y"}), "NOSUCHDOC");
  // The rebuild afterwards passes over Master's two rows still unnamed: no duplicate.
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(taskField(1, 0), "X");
  EXPECT_EQ(taskField(0, 1), "Y");
  EXPECT_EQ(taskField(0, 2), "");  // not selected
  // The whole-document list of the master sees its own unnamed rows and Sub's, once each.
  EXPECT_EQ(list("EMPTYREVTASKNAMES"), (Names{"/data/Sub.mpp", "M-other"}));
}

TEST_F(RevisionNamesTest, CleanClearsTaskNamesOfTheDocumentOrOfItsWholeFamily) {
  const struct {
    Variant scope;
    const char* masterAfter;
    const char* subAfter;
  } cases[] = {
      {Variant(int32_t{1}), "", ""},
      {Variant("1"), "", ""},
      {Variant(int32_t{0}), "", "S-1"},
      {Variant(int32_t{2}), "", "S-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStr(c.scope));
    start(world({plan("Master", "/data/Master.mpp", {row("Design", "M-1")}, {"/data/Sub.mpp"},
                      {row("Anna", "P-1")}),
                 plan("Sub", "/data/Sub.mpp", {row("Piles", "S-1")})}));
    call("SetValue", {"ROOT", "CLEANREVNAMES", c.scope});
    EXPECT_EQ(errorNumber(), 0);
    EXPECT_EQ(taskField(0, 1), c.masterAfter);
    EXPECT_EQ(taskField(1, 0), c.subAfter);
    EXPECT_EQ(resourceField(0, 0), "P-1");  // resource names stay
    EXPECT_EQ(keys(gResDict), Names{"P-1"});
    EXPECT_FALSE(gTaskDict);
    EXPECT_EQ(title(0x0B400150), "");  // no field is labelled
  }
}

// A fill keeps what it wrote before a failure and skips its rebuild; the failure is logged once,
// by the routine.
TEST_F(RevisionNamesTest, AFillThatFailsKeepsTheNamesWrittenSoFar) {
  const struct {
    const char* name;
    std::string objid;
    Variant values;
    int32_t number;
    const char* first;
  } cases[] = {
      {"fewer values than rows", "ROOT", values({"A"}), err::SubscriptOutOfRange, "A"},
      {"values that are no array", "ROOT", Variant("A"), err::TypeMismatch, ""},
      {"a document that is not open", "NOSUCHDOC", values({"A", "B"}), err::ObjectNotSet, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(world({plan("Plan", "/data/Plan.mpp", {row("Design"), row("Issue")})}));
    fill("FILLEMPTYREVTASK", c.values, c.objid);
    EXPECT_EQ(errorNumber(), c.number);
    EXPECT_EQ(errorLines().size(), 2u);
    EXPECT_EQ(taskField(0, 0), c.first);
    EXPECT_EQ(taskField(0, 1), "");
    EXPECT_EQ(title(0x0B400150), "RevName");  // labelled before anything else
    EXPECT_FALSE(gTaskDict);
  }
}

TEST_F(RevisionNamesTest, AListOfADocumentThatIsNotOpenIsEmpty) {
  for (const char* keyword : {"EMPTYREVTASKNAMES", "EMPTYREVRESNAMES", "EMPTYREVEXTFILENAMES"}) {
    SCOPED_TRACE(keyword);
    start(world({plan("Plan", "/data/Plan.mpp", {row("Design")}, {}, {row("Anna")})}));
    EXPECT_TRUE(list(keyword, "NOSUCHDOC").empty());
    EXPECT_EQ(errorNumber(), err::ObjectNotSet);
    EXPECT_EQ(errorLines().size(), 4u);  // by the routine and by GetValue
    EXPECT_FALSE(gResDict);
  }
}

// A subproject walk that fails leaves its error for the host: the rebuild that follows a fill,
// a resource list or a clean would otherwise clear it, and the host would take the partly
// named schedule for a whole one.
TEST_F(RevisionNamesTest, AFailedFamilyWalkIsNotClearedByTheRebuild) {
  const json w =
      world({plan("Master", "/data/Master.mpp", {row("Design")}, {"/data/Sub.mpp"}, {row("Anna")}),
             plan("Sub", "/data/Sub.mpp", {row("Piles", "S-1")})});
  start(w);
  world_->failCall("Project.GetSubprojects", 1, 1004, "Simulated failure");
  fill("FILLEMPTYREVTASK", values({"A", "B"}));
  EXPECT_EQ(errorNumber(), 1004);
  EXPECT_EQ(taskField(0, 0), "A");  // Master's own rows were reached
  EXPECT_FALSE(gTaskDict);

  start(w);
  world_->failCall("Project.GetSubprojects", 1, 1004, "Simulated failure");
  EXPECT_EQ(list("EMPTYREVRESNAMES"), Names{"Anna"});
  EXPECT_EQ(errorNumber(), 1004);
  EXPECT_FALSE(gResDict);

  start(w);
  world_->failCall("Project.GetSubprojects", 1, 1004, "Simulated failure");
  EXPECT_FALSE(MSProjCleanRevNames("ROOT", 1));
  EXPECT_EQ(gErrNumber, 1004);
  EXPECT_FALSE(gResDict);
}

// The counter is 16 bits: the 32768th candidate fails with an overflow.
TEST_F(RevisionNamesTest, AFillWritesAtMost32767Rows) {
  std::vector<json> resources;
  Array names;
  names.items.push_back(Variant());
  for (int i = 0; i < 32768; ++i) {
    resources.push_back(row("R" + std::to_string(i)));
    names.items.push_back(Variant("N" + std::to_string(i)));
  }
  start(world({plan("Plan", "/data/Plan.mpp", {}, {}, resources)}));
  MSProjSetEmptyRevResource("ROOT", Variant(std::move(names)), VbFalse);
  EXPECT_EQ(gErrNumber, err::Overflow);
  const std::vector<Ref<Resource>> rows = gMSProjApp->ActiveProject()->GetResources()->Items();
  EXPECT_EQ(rows[32766]->GetField(gResRevField), "N32766");
  EXPECT_EQ(rows[32767]->GetField(gResRevField), "");
}

}  // namespace
}  // namespace marlowick
