// Project and task records written back: "SYNCPROJ", "SYNCTASK" and "ADDTASK" through SetValue,
// with the state they leave and the trace.
#include "sync/task_sync.hpp"

#include <gmock/gmock.h>

#include "sync/project_sync.hpp"
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::dictionary;
using ::testing::ElementsAre;
using testing::json;
using testing::Names;
using testing::plan;
using testing::row;
using testing::taskRecord;
using testing::world;

// A host dictionary of a class of its own, answering only the members read by name.
class HostOwnDictionary final : public Object, public HostDictionary {
 public:
  explicit HostOwnDictionary(std::vector<std::pair<std::string, Variant>> entries)
      : entries_(std::move(entries)) {}
  // The class derives from Object and HostDictionary but not from Dictionary, so code that accepts
  // it has to work through Count, Item and Keys.
  std::string typeName() const override { return "HostOwnDictionary"; }
  int32_t Count() override { return static_cast<int32_t>(entries_.size()); }
  // A linear search with an exact string comparison: letter case and blanks count, and the first
  // of two equal keys wins. An unknown key gives a default Variant, not an error.
  Variant Item(const Variant& key) override {
    for (const auto& [k, v] : entries_) {
      if (k == key.asString()) return v;
    }
    return Variant();
  }
  // The keys come out in the order the entries were given, which fixes the order in which a list
  // made of this class is gone through.
  Variant Keys() override {
    Array keys;
    for (const auto& entry : entries_) keys.items.emplace_back(entry.first);
    return Variant(std::move(keys));
  }

 private:
  std::vector<std::pair<std::string, Variant>> entries_;
};

// Each startPlan() builds a new world through start(), so a test that loops over cases calls it
// once per case and no case sees the changes of the one before.
class TaskSyncTest : public testing::SyncTest {
 protected:
  // Design T1, Review T2, Issue T3 in Plan.
  void startPlan() {
    // T2 is stored with blanks around it on purpose: a test that reaches the row with the key "T2"
    // shows that the lookup trims the stored name. The rows are 0, 1 and 2 in this order, and
    // tests use those numbers.
    start(world({plan("Plan", "/data/Plan.mpp",
                      {row("Design", "T1"), row("Review", " T2 "), row("Issue", "T3")})}));
  }
  std::string taskName(size_t t) { return savedRow(0, "tasks", t).at("name"); }
};

// The list's key picks the task, not the record's RevName, which is "ignored" here and ends up
// nowhere. Of the nine keys, RevName and TaskStatus are not among the seven fields written.
TEST_F(TaskSyncTest, SyncTaskWritesTheSevenFieldsAsTextWithTheirBlanks) {
  startPlan();
  auto record = taskRecord("ignored", " New name ");
  record->setItem("TaskSDate", Variant("1/7/2025 8:00:00 AM"));
  record->setItem("TaskEDate", Variant("1/8/2025 5:00:00 PM"));
  record->setItem("TaskPriority", Variant(int32_t{700}));
  record->setItem("TaskType", Variant("Fixed Duration"));
  record->setItem("TaskPntCpt", Variant("50%"));
  record->setItem("TaskWBSCode", Variant(" 1.2 "));
  send("SYNCTASK", Variant(dictionary({{"T2", Variant(record)}})));
  // This read leaves an entry line of its own, the last name expected in the trace below; moving
  // it after that check or repeating it would break the list.
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  const json task = savedRow(0, "tasks", 1);
  EXPECT_EQ(task.at("name"), " New name ");
  EXPECT_EQ(task.at("start"), "2025-01-07T08:00:00");
  EXPECT_EQ(task.at("finish"), "2025-01-08T17:00:00");
  EXPECT_EQ(task.at("priority"), 700);
  EXPECT_EQ(task.at("type"), 1);
  EXPECT_EQ(task.at("percentComplete"), 50);
  // SYNCTASK keeps the blanks of name and WBS code, while ADDTASK trims both.
  EXPECT_EQ(task.at("wbs"), " 1.2 ");
  EXPECT_EQ(taskField(0, 1), " T2 ");  // the revision name is not written
  EXPECT_EQ(taskName(0), "Design");
  // The lookup is built once, before any record is applied, and MSProjSyncTask runs once for the
  // single entry. The MSProjConnect listed is the command's own, since start() clears the log
  // after connecting.
  EXPECT_THAT(entered(), ElementsAre("Integration.CADintegr2_SetValue", "MSProjConnect",
                                     "MSProjSyncTaskList", "MSProjCreateTaskDict",
                                     "MSProjGetActiveDocument", "MSProjProcessAllSubOcc",
                                     "MSProjSyncTask", "Integration.CADintegr2_GetErrorNumber"));
}

TEST_F(TaskSyncTest, AnyHostDictionaryClassServesAsListAndRecord) {
  startPlan();
  std::vector<std::pair<std::string, Variant>> record;
  const auto fields = taskRecord("T3", "Issue 2");
  for (const auto& [key, value] : *fields) record.emplace_back(key, value);
  // Both levels are of the foreign class, the list and the record inside it, so neither may be
  // taken for a Dictionary.
  auto records = std::make_shared<HostOwnDictionary>(std::vector<std::pair<std::string, Variant>>{
      {"T3", Variant(std::make_shared<HostOwnDictionary>(record))}});
  send("SYNCTASK", Variant(records));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(taskName(2), "Issue 2");
}

// A record of 8 entries or fewer is passed over: nothing written, no error. The same holds for
// project records of 4 entries.
TEST_F(TaskSyncTest, RecordsAtTheCountThresholdAreIgnored) {
  // TaskStatus is not written to the task, so its removal matters through the count alone: 9
  // entries become 8 and the rename is skipped. The full record shows that 9 is enough.
  const struct {
    const char* dropped;  // the key removed from a full record, or none
    const char* nameAfter;
  } cases[] = {
      {"TaskStatus", "Design"},
      {nullptr, "Renamed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped ? c.dropped : "full");
    startPlan();
    auto record = taskRecord("T1", "Renamed");
    if (c.dropped) record->remove(c.dropped);
    send("SYNCTASK", Variant(dictionary({{"T1", Variant(record)}})));
    EXPECT_EQ(errorNumber(), 0);
    EXPECT_EQ(taskName(0), c.nameAfter);
  }
}

// Three entries, three outcomes: T1 fails midway, NOSUCHTASK finds no task, T3 succeeds. A failing
// record must not stop the ones after it.
TEST_F(TaskSyncTest, AFailingRecordEndsAtItsFieldAndIsReportedWhenTheListEnds) {
  startPlan();
  auto refused = taskRecord("T1", "Design 2");
  // Project takes priorities from 0 to 1000, so 1001 is the first value above the range.
  refused->setItem("TaskPriority", Variant(int32_t{1001}));
  refused->setItem("TaskPntCpt", Variant("40%"));
  refused->add("Text5", Variant("extra"));
  auto fine = taskRecord("T3", "Issue 2");
  send("SYNCTASK", Variant(dictionary({{"T1", Variant(refused)},
                                       {"NOSUCHTASK", Variant(taskRecord("X", "X"))},
                                       {"T3", Variant(fine)}})));
  // The fields before the refused one are written, those after it and the extra fields not.
  EXPECT_EQ(taskName(0), "Design 2");
  // A percentage of 40 was in the record, but it comes after the priority, so the row is saved
  // without the key.
  EXPECT_FALSE(savedRow(0, "tasks", 0).contains("percentComplete"));
  EXPECT_EQ(taskField(0, 0, "Text5"), "");
  EXPECT_EQ(taskName(2), "Issue 2");
  // The first failure comes back when the list ends clear: logged by its record, then again.
  EXPECT_EQ(errorNumber(), 1101);
  // Three errors of two lines each: 1101 from T1, 91 from NOSUCHTASK, then 1101 once more at the
  // end. The later 91 is logged but does not replace the first failure.
  EXPECT_EQ(errorLines(),
            (Names{"ErrNo: 1101", "ErrMsg: The argument value is not valid.", "ErrNo: 91",
                   "ErrMsg: Object variable or With block variable not set", "ErrNo: 1101",
                   "ErrMsg: The argument value is not valid."}));
}

// What Microsoft Project refuses ends the record at that field, whichever field it is.
TEST_F(TaskSyncTest, EachFieldTheApplicationRefusesEndsTheRecordThere) {
  const struct {
    const char* key;
    Variant value;
    const char* nameAfter;  // RevDes is written first
  } cases[] = {
      {"RevDes", Variant(std::string(256, 'x')), "Design"},
      {"TaskSDate", Variant("13/45/2025"), "Design 2"},
      {"TaskEDate", Variant("tomorrow"), "Design 2"},
      {"TaskPriority", Variant("high"), "Design 2"},
      {"TaskType", Variant("Fixed Cost"), "Design 2"},
      {"TaskPntCpt", Variant("150%"), "Design 2"},
      {"TaskSDate", Variant::nothing(), "Design 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    startPlan();
    auto record = taskRecord("T1", "Design 2");
    // setItem replaces a key that is already there, so the record still has nine entries and is
    // not passed over for its count.
    record->setItem(c.key, c.value);
    // The WBS code is written after the fields that fail here, and startPlan() leaves it unset, so
    // its absence from the saved row shows that the record stopped early.
    record->setItem("TaskWBSCode", Variant("9"));
    send("SYNCTASK", Variant(dictionary({{"T1", Variant(record)}})));
    EXPECT_NE(errorNumber(), 0);
    EXPECT_EQ(taskName(0), c.nameAfter);
    EXPECT_FALSE(savedRow(0, "tasks", 0).contains("wbs"));
  }
}

// The error state is not clear when the list ends, so nothing is raised again: one error and two
// lines, against the six lines of the test where a good record comes last.
TEST_F(TaskSyncTest, WhenTheLastRecordFailsItsFailureIsTheOneReported) {
  startPlan();
  send("SYNCTASK", Variant(dictionary({{"T1", Variant(taskRecord("T1", "Design"))},
                                       {"NOSUCHTASK", Variant(taskRecord("X", "X"))}})));
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
  EXPECT_EQ(errorLines().size(), 2u);
}

// A dictionary that a failure left without some rows is reported when the list ends, though the
// records after it succeed: an "ADDTASK" then creates a task that was there already.
TEST_F(TaskSyncTest, ARebuildThatFailedIsReportedWhenTheListEnds) {
  // The ADDTASK key has no anchor, and its record carries the existing name T1, so both commands
  // are expected to update row 0.
  for (const auto& [keyword, key] :
       {std::pair{"SYNCTASK", "T1"}, std::pair{"ADDTASK", "x^$&&$^"}}) {
    SCOPED_TRACE(keyword);
    startPlan();
    // The third field read fails while the lookup is being built. T1 has been entered by then,
    // which is why the rename still succeeds.
    world_->failCall("Task.GetField", 3, 1004, "Simulated failure");
    send(keyword, Variant(dictionary({{key, Variant(taskRecord("T1", "Design 2"))}})));
    EXPECT_EQ(taskName(0), "Design 2");
    EXPECT_EQ(errorNumber(), 1004);
    // Two errors of two lines each: the failure where it happened, and the same one reported when
    // the list ends.
    EXPECT_EQ(errorLines().size(), 4u);
  }
}

// The label set by the first command decides what happens to RevName: without it the key names no
// field and the revision name stays as it was, as with " T2 " in the first test.
TEST_F(TaskSyncTest, ExtraKeysThatNameFieldsAreWrittenAndOthersPassedOver) {
  startPlan();
  call("SetValue", {"ROOT", "FILLEMPTYREVTASK", testing::array({})});  // labels Text30 "RevName"
  auto record = taskRecord("T9", "Design");
  record->add("Text5", Variant(" five "));
  record->add("Number1", Variant("no number"));  // refused, passed over
  record->add("No such field", Variant("x"));
  send("SYNCTASK", Variant(dictionary({{"T1", Variant(record)}})));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(taskField(0, 0, "Text5"), " five ");
  EXPECT_EQ(taskField(0, 0, "Number1"), "");
  // "RevName" names the labelled revision field, so the pass writes it after all.
  EXPECT_EQ(taskField(0, 0), "T9");
}

TEST_F(TaskSyncTest, ListsThatAreNoDictionaryFailAtOnce) {
  for (const char* keyword : {"SYNCTASK", "ADDTASK", "SYNCPROJ"}) {
    SCOPED_TRACE(keyword);
    startPlan();
    send(keyword, Variant("T1"));
    EXPECT_EQ(errorNumber(), err::TypeMismatch);
    EXPECT_EQ(taskName(0), "Design");
  }
}

// The routines are called directly because SetValue does not show their results. An empty list
// gives false for tasks but true for projects.
TEST_F(TaskSyncTest, ListResultsTellWhetherEntriesWereGoneThrough) {
  startPlan();
  const Variant empty(dictionary({}));
  EXPECT_FALSE(MSProjSyncTaskList("ROOT", empty));
  EXPECT_FALSE(MSProjAddTaskList("ROOT", empty));
  EXPECT_TRUE(MSProjSyncProjList("ROOT", empty));
  // One entry is enough for true, even though its empty record writes nothing.
  EXPECT_TRUE(MSProjSyncTaskList("ROOT", Variant(dictionary({{"T1", Variant(dictionary({}))}}))));
  // A null task raises no error here, because the empty record is passed over for its count before
  // the task is needed. With a full record a missing task gives 91.
  EXPECT_FALSE(MSProjSyncTask(Ref<Task>(), Variant(dictionary({}))));
  EXPECT_EQ(errorNumber(), 0);
}

// In the key, the text before the separator has no effect and the text after it is the anchor's
// revision name. The new task takes the anchor's row: T3 gives row 2, T1 gives row 0. An empty or
// unknown anchor gives row 3, the end.
TEST_F(TaskSyncTest, AddTaskCreatesAtTheAnchorOrAtTheEnd) {
  const struct {
    const char* key;
    size_t at;  // the new task's row
  } cases[] = {
      {"anything^$&&$^", 3},
      {"^$&&$^T3", 2},
      {"x^$&&$^T1", 0},
      {"x^$&&$^NOSUCHTASK", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    startPlan();
    auto record = taskRecord(" T4 ", " Check ");
    record->setItem("TaskWBSCode", Variant(" 4 "));
    send("ADDTASK", Variant(dictionary({{c.key, Variant(record)}})));
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    // An assertion that stops the test, since the row read next may not exist if no task was
    // added.
    ASSERT_EQ(savedCount(0, "tasks"), 4u);
    const json task = savedRow(0, "tasks", c.at);
    EXPECT_EQ(task.at("name"), "Check");
    EXPECT_EQ(task.at("wbs"), "4");
    // The uid follows the order of creation, not the place: it is 4 even when the task lands in
    // row 0.
    EXPECT_EQ(task.at("uid"), 4);
    EXPECT_EQ(taskField(0, c.at), "T4");
  }
}

// The master's task collection lists the inserted project's rows below the task standing for
// it: the anchor's place is counted there, and the new task still lands before the anchor.
TEST_F(TaskSyncTest, AddTaskTakesTheAnchorsPlaceBehindAnInsertedProject) {
  // Master's saved rows are the one standing for Sub, then A and B, so B is row 2. In the
  // collection S1 and S2 come before A and B, so B's place there is not its saved row.
  start(world(
      {plan("Master", "/data/Master.mpp", {row("A", "TA"), row("B", "TB")}, {"/data/Sub.mpp"}),
       plan("Sub", "/data/Sub.mpp", {row("S1", "S1"), row("S2", "S2")})}));
  // The anchor also decides the project: S2 belongs to Sub, so the second task is created in Sub's
  // rows and not in Master's.
  send("ADDTASK", Variant(dictionary({{"x^$&&$^TB", Variant(taskRecord("TN", "New"))},
                                      {"y^$&&$^S2", Variant(taskRecord("SN", "Sub new"))}})));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(savedRow(0, "tasks", 2).at("name"), "New");
  EXPECT_EQ(savedRow(0, "tasks", 3).at("name"), "B");
  EXPECT_EQ(savedRow(1, "tasks", 1).at("name"), "Sub new");
  EXPECT_EQ(savedRow(1, "tasks", 2).at("name"), "S2");
}

// The name " T1" is trimmed before the lookup and finds row 0, so the anchor T3 is not used: the
// task is updated where it stands, neither moved nor doubled.
TEST_F(TaskSyncTest, AddTaskUpdatesTheTaskThatCarriesTheName) {
  startPlan();
  auto record = taskRecord(" T1", " Design again ");
  record->setItem("TaskWBSCode", Variant(" 1 "));
  send("ADDTASK", Variant(dictionary({{"^$&&$^T3", Variant(record)}})));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(savedCount(0, "tasks"), 3u);
  EXPECT_EQ(taskName(0), "Design again");
  EXPECT_EQ(savedRow(0, "tasks", 0).at("wbs"), "1");
}

// A task created by an entry is found by the entries after it: the second entry updates it, and
// the next dictionary build meets no duplicate.
TEST_F(TaskSyncTest, AddTaskFindsTheTaskAnEarlierEntryCreated) {
  startPlan();
  // "T4 " equals "T4" once trimmed. If the first entry's task were not entered in the lookup, the
  // second would create a fifth row under the same name.
  send("ADDTASK", Variant(dictionary({{"a^$&&$^", Variant(taskRecord("T4", "First"))},
                                      {"b^$&&$^", Variant(taskRecord("T4 ", "Second"))}})));
  EXPECT_EQ(errorNumber(), 0);
  ASSERT_EQ(savedCount(0, "tasks"), 4u);
  EXPECT_EQ(taskName(3), "Second");
  // A separate command builds its lookup anew, and two rows named T4 would make it report a
  // duplicate key.
  send("SYNCTASK", Variant(dictionary({{"T4", Variant(taskRecord("T4", "Third"))}})));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(taskName(3), "Third");
}

// With 8 entries the task is still created, as creation needs the name alone, but the count then
// keeps the other fields out. That includes the revision name, so later commands cannot find the
// task by T4.
TEST_F(TaskSyncTest, AddTaskWithAShortRecordKeepsOnlyTheName) {
  startPlan();
  auto record = taskRecord("T4", " Check ");
  record->remove("TaskStatus");
  send("ADDTASK", Variant(dictionary({{"^$&&$^", Variant(record)}})));
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(taskName(3), " Check ");  // the name as read
  EXPECT_EQ(taskField(0, 3), "");
}

// Unlike a record that fails, a key that cannot be split stops the whole list: T4 was created
// before it, T6 after it is not, so 3 rows become 4.
TEST_F(TaskSyncTest, AnAddKeyWithoutTheSeparatorEndsTheList) {
  startPlan();
  send("ADDTASK", Variant(dictionary({{"^$&&$^", Variant(taskRecord("T4", "First"))},
                                      {"no separator", Variant(taskRecord("T5", "Second"))},
                                      {"c^$&&$^", Variant(taskRecord("T6", "Third"))}})));
  EXPECT_EQ(errorNumber(), err::SubscriptOutOfRange);
  EXPECT_EQ(savedCount(0, "tasks"), 4u);
}

TEST_F(TaskSyncTest, SyncProjWritesTheProjectsItsKeysNameExactly) {
  // The summary name " Sub " has blanks and is still found by the key "Sub": the match ignores
  // outer blanks, though not letter case.
  start(world({plan("Master", "/data/Master.mpp", {}, {"/data/Sub.mpp"}),
               plan(" Sub ", "/data/Sub.mpp", {})}));
  auto full = dictionary({{"RevName", Variant("Master 2")},
                          {"RevDes", Variant(" notes ")},
                          {"ProjSDate", Variant("2/3/2025 8:00:00 AM")},
                          {"ProjEDate", Variant("3/3/2025 5:00:00 PM")},
                          {"ProjPriority", Variant(int32_t{900})}});
  auto sub = dictionary({{"RevName", Variant("Sub 2")},
                         {"RevDes", Variant("")},
                         {"ProjSDate", Variant("2/3/2025")},
                         {"ProjEDate", Variant("2/4/2025")},
                         {"ProjPriority", Variant("100")}});
  // Its key "Master 2" is the name the first entry gives the project, so a record applied in spite
  // of its 4 entries would show as "never".
  auto short4 = dictionary({{"RevName", Variant("never")},
                            {"RevDes", Variant("")},
                            {"ProjSDate", Variant("")},
                            {"ProjEDate", Variant("")}});
  // Five entries, so the count does not hold it back: if "ROOT" or "master" matched a project, the
  // name "wrong" would appear.
  auto wrong = dictionary({{"RevName", Variant("wrong")},
                           {"RevDes", Variant("")},
                           {"ProjSDate", Variant("2/3/2025")},
                           {"ProjEDate", Variant("2/4/2025")},
                           {"ProjPriority", Variant("1")}});
  // Letter case counts, "ROOT" means nothing here, a 4-entry record is passed over.
  send("SYNCPROJ", Variant(dictionary({{"Master", Variant(full)},
                                       {"Sub", Variant(sub)},
                                       {"ROOT", Variant(wrong)},
                                       {"Master 2", Variant(short4)},
                                       {"master", Variant(wrong)}})));
  // A key that names no project is passed over without an error, whereas SYNCTASK reports 91 for
  // an unknown task.
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  const json saved = world_->save();
  const json& master = saved.at("projects").at(0);
  EXPECT_EQ(master.at("summary").at("name"), "Master 2");
  EXPECT_EQ(master.at("summary").at("notes"), " notes ");
  EXPECT_EQ(master.at("summary").at("priority"), 900);
  EXPECT_EQ(master.at("start"), "2025-02-03T08:00:00");
  EXPECT_EQ(master.at("finish"), "2025-03-03T17:00:00");
  const json& subSaved = saved.at("projects").at(1);
  EXPECT_EQ(subSaved.at("summary").at("name"), "Sub 2");
  // The record gave "2/4/2025" without a time, and the saved finish falls at 17:00 of that day.
  EXPECT_EQ(subSaved.at("finish"), "2025-02-04T17:00:00");
  // The renamed summary task is the document's new ID.
  EXPECT_EQ(call("GetValue", {"Master 2", "COMPONENTNAME"}).isEmpty(), false);
}

}  // namespace
}  // namespace marlowick
