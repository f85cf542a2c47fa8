// What a host writes through records reaches the project XML file's own elements: a record's
// extra fields change Duration, Milestone, Work and PercentWorkComplete themselves (never an
// ExtendedAttribute under a built-in field id), and a task added below the top level is saved
// with its outline number, ID and WBS in order with its neighbours.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/collection.hpp"
#include "common/convert.hpp"
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::dictionary;
using testing::Names;
using testing::taskRecord;
using testing::world;

std::string taskXml(int id, const char* name, int level, const char* number) {
  std::ostringstream t;
  t << "<Task><UID>" << id << "</UID><ID>" << id << "</ID><Name>" << name
    << "</Name><Type>0</Type><IsNull>0</IsNull><WBS>" << number << "</WBS><OutlineNumber>" << number
    << "</OutlineNumber><OutlineLevel>" << level
    << "</OutlineLevel><Priority>500</Priority><Start>2025-01-06T08:00:00</Start>"
       "<Finish>2025-01-06T17:00:00</Finish><Duration>PT8H0M0S</Duration>"
       "<DurationFormat>7</DurationFormat><Work>PT0H0M0S</Work><Milestone>0</Milestone>"
       "<Summary>"
    << (level == 1 && id == 1 ? 1 : 0)
    << "</Summary><PercentComplete>0</PercentComplete>"
       "<PercentWorkComplete>0</PercentWorkComplete></Task>";
  return t.str();
}

// A (1) holding B (1.1) and C (1.2), then D (2).
std::string planXml() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Project xmlns=\"http://schemas.microsoft.com/project\"><Name>plan.xml</Name>"
         "<StartDate>2025-01-06T08:00:00</StartDate><MinutesPerDay>480</MinutesPerDay>"
         "<MinutesPerWeek>2400</MinutesPerWeek><DaysPerMonth>20</DaysPerMonth><Tasks>"
         "<Task><UID>0</UID><ID>0</ID><Name>Plan</Name><Type>1</Type><IsNull>0</IsNull>"
         "<WBS>0</WBS><OutlineNumber>0</OutlineNumber><OutlineLevel>0</OutlineLevel>"
         "<Summary>1</Summary></Task>" +
         taskXml(1, "A", 1, "1") + taskXml(2, "B", 2, "1.1") + taskXml(3, "C", 2, "1.2") +
         taskXml(4, "D", 1, "2") + "</Tasks></Project>\n";
}

// The text of each task's own elements in the saved file, by task name; the first element of
// the name in the task (a task's own elements come before its baselines).
struct SavedTask {
  std::string name;
  std::string block;
  std::string element(const std::string& tag) const {
    size_t open = block.find("<" + tag + ">");
    if (open == std::string::npos) return "(none)";
    open += tag.size() + 2;
    return block.substr(open, block.find("</" + tag + ">", open) - open);
  }
};

std::vector<SavedTask> savedTasks(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::vector<SavedTask> out;
  for (size_t at = text.find("<Task>"); at != std::string::npos; at = text.find("<Task>", at)) {
    size_t end = text.find("</Task>", at);
    SavedTask task{"", text.substr(at, end - at)};
    task.name = task.element("Name");
    out.push_back(task);
    at = end;
  }
  return out;
}

class SavedElementsTest : public testing::SyncTest {
 protected:
  fs::path file() { return dir() / "plan.xml"; }

  // The plan opened from its file, its rows named TA, TB, TC, TD.
  void openPlan() {
    fs::remove(file());
    std::ofstream(file(), std::ios::binary) << planXml();
    start(world({}));
    call("Open", {file().string(), Variant(int32_t{0})});
    ASSERT_EQ(errorNumber(), 0) << errorMessage();
    Array names;
    for (const char* n : {"", "TA", "TB", "TC", "TD"}) names.items.push_back(Variant(n));
    send("FILLEMPTYREVTASK", Variant(std::move(names)));
    ASSERT_EQ(errorNumber(), 0) << errorMessage();
  }

  // The exported record of one task, with the given extra fields, sent back alone.
  void syncTask(const std::string& revName, const std::map<std::string, std::string>& extra) {
    const Variant records = call("GetValue", {"ROOT", "PM_TASKS"});
    auto back = std::make_shared<Dictionary>();
    for (const Variant& item : *records.as<Collection>()) {
      auto record = std::dynamic_pointer_cast<Dictionary>(item.asObject());
      if (record->item("RevName") != Variant(revName)) continue;
      for (const auto& [key, value] : extra) record->add(key, Variant(value));
      back->add(revName, item);
    }
    send("SYNCTASK", Variant(back));
  }

  std::vector<SavedTask> save(const char* how) {
    const fs::path saved = dir() / "saved.xml";
    if (std::string(how) == "SaveAs") {
      call("SaveAs", {"ROOT", saved.string()});
    } else {
      call("Save", {"ROOT"});
    }
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    return savedTasks(std::string(how) == "SaveAs" ? saved : file());
  }
};

TEST_F(SavedElementsTest, ExtraFieldsOfARecordWriteTheTasksOwnElements) {
  const struct {
    const char* field;
    const char* value;
    const char* element;
    const char* saved;
    const char* format = "7";  // the DurationFormat saved: the unit the duration shows in
  } cases[] = {
      {"Duration", "40 hrs", "Duration", "PT40H0M0S", "5"},
      {"Duration", "3 days", "Duration", "PT24H0M0S", "7"},
      {"Duration", "2w", "Duration", "PT80H0M0S", "9"},
      {"Duration", "2ed", "Duration", "PT48H0M0S", "8"},
      {"Milestone", "Yes", "Milestone", "1"},
      {"Work", "16 hrs", "Work", "PT16H0M0S"},
      {"% Work Complete", "50%", "PercentWorkComplete", "50"},
  };
  for (const char* how : {"SaveAs", "Save"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(how) + " " + c.field + " " + c.value);
      openPlan();
      syncTask("TC", {{c.field, c.value}});
      EXPECT_EQ(errorNumber(), 0) << errorMessage();
      const std::vector<SavedTask> tasks = save(how);
      ASSERT_EQ(tasks.size(), 5u);
      EXPECT_EQ(tasks[3].name, "C");
      EXPECT_EQ(tasks[3].element(c.element), c.saved) << tasks[3].block;
      EXPECT_EQ(tasks[3].element("DurationFormat"), c.format) << tasks[3].block;
      const SavedTask neighbour{"", taskXml(2, "B", 2, "1.1")};
      EXPECT_EQ(tasks[2].element(c.element), neighbour.element(c.element));  // as it was
      for (const SavedTask& task : tasks) {
        // Only custom fields are attributes here: the revision name (Text30) and no other.
        size_t at = 0;
        while ((at = task.block.find("<FieldID>", at)) != std::string::npos) {
          at += 9;
          EXPECT_EQ(task.block.substr(at, task.block.find('<', at) - at), "188744016")
              << task.block;
        }
      }
    }
  }
}

// Each task's name, ID, outline number and WBS in the saved file, in order.
Names numbering(const std::vector<SavedTask>& tasks) {
  Names out;
  for (const SavedTask& t : tasks) {
    out.push_back(t.name + " " + t.element("ID") + " " + t.element("OutlineNumber") + " " +
                  t.element("WBS"));
  }
  return out;
}

// A task added before an anchor takes the anchor's level and place; the rows after it are
// renumbered, outline numbers and WBS codes with their IDs.
TEST_F(SavedElementsTest, AnAddedTaskIsSavedInOrderWithItsNeighbours) {
  const struct {
    const char* anchor;
    Names saved;
  } cases[] = {
      {"TC", {"Plan 0 0 0", "A 1 1 1", "B 2 1.1 1.1", "N 3 1.2 1.2", "C 4 1.3 1.3", "D 5 2 2"}},
      {"TB", {"Plan 0 0 0", "A 1 1 1", "N 2 1.1 1.1", "B 3 1.2 1.2", "C 4 1.3 1.3", "D 5 2 2"}},
      {"TD", {"Plan 0 0 0", "A 1 1 1", "B 2 1.1 1.1", "C 3 1.2 1.2", "N 4 2 2", "D 5 3 3"}},
  };
  for (const char* how : {"SaveAs", "Save"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(how) + " before " + c.anchor);
      openPlan();
      send("ADDTASK", Variant(dictionary(
                          {{std::string("x^$&&$^") + c.anchor, Variant(taskRecord("TN", "N"))}})));
      EXPECT_EQ(errorNumber(), 0) << errorMessage();
      const std::vector<SavedTask> tasks = save(how);
      EXPECT_EQ(numbering(tasks), c.saved);
      ASSERT_EQ(tasks.size(), 6u);
      for (size_t i = 1; i < tasks.size(); ++i) {
        EXPECT_NE(tasks[i].element("Duration"), "(none)") << tasks[i].block;
      }
    }
  }
}

}  // namespace
}  // namespace marlowick
