// Blank rows (Nothing in a task or resource collection, IsNull in a project XML document) end no
// walk: every query and command passes over them, and they keep their places, so the IDs of the
// rows below them stay as they were.
#include <filesystem>
#include <string>
#include <vector>

#include "common/collection.hpp"
#include "common/convert.hpp"
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::array;
using testing::dictionary;
using testing::json;
using testing::Names;
using testing::plan;
using testing::resourceRecord;
using testing::row;
using testing::taskRecord;
using testing::world;

// Index 0 is never read.
Variant names(const Names& values) {
  Array a;
  a.items.push_back(Variant());
  for (const std::string& v : values) a.items.push_back(Variant(v));
  return Variant(std::move(a));
}

class BlankRowsTest : public testing::SyncTest {
 protected:
  // Each item of a query's result: a text as it is, a record as the values of the given keys, a
  // relation as its elements, joined by "|".
  Names query(const std::string& keyword, const Names& keys = {"RevName"}) {
    Names out;
    const Variant result = call("GetValue", {"ROOT", keyword});
    for (const Variant& item : *result.as<Collection>()) {
      if (!item.isObject()) {
        out.push_back(CStr(item));
        continue;
      }
      std::string text;
      auto join = [&text](const Variant& v) { text += (text.empty() ? "" : "|") + CStr(v); };
      if (auto record = std::dynamic_pointer_cast<Dictionary>(item.asObject())) {
        for (const std::string& key : keys) join(record->item(key));
      } else {
        for (const Variant& v : *item.as<Collection>()) join(v);
      }
      out.push_back(text);
    }
    return out;
  }

  // The saved rows of a project in order, each its name, "-" for a blank one.
  Names layout(size_t p, const char* rows) const {
    Names out;
    const json saved = world_->save();
    for (const json& r : saved.at("projects").at(p).at(rows)) {
      out.push_back(r.value("blank", false) ? "-" : r.at("name").get<std::string>());
    }
    return out;
  }
};

// The document's blank rows 2, 5 and 7 are passed over: every task is exported, each under its
// own ID, and the list and the fill address the same five rows.
TEST_F(BlankRowsTest, ADocumentWithNullTasksExportsEveryTaskUnderItsOwnId) {
  const fs::path file = dir() / "mspdinulltasks.xml";
  fs::copy_file(MARLOWICK_FIXTURES "/mspdi/mspdinulltasks.xml", file);
  start(world({}));
  call("Open", {file.string(), Variant(int32_t{0})});
  ASSERT_EQ(errorNumber(), 0) << errorMessage();
  const Names tasks = {"Task 1|1", "Task 2|3", "Task 3|4", "Task 4|6", "Task 5|8"};
  const struct {
    const char* keyword;
    Names rows;
  } queries[] = {
      {"PM_TASKS,ID", tasks},
      {"EMPTYREVTASKNAMES", {"Task 1", "Task 2", "Task 3", "Task 4", "Task 5"}},
      {"RELWBSPROJ2TASK", {"Project1||0", "Project1||0"}},
      {"RELPROJ2TASK", {"Project1||0", "Project1||0"}},
      {"RELTASK2TASK", {}},
      {"RELTASK2RES", {}},
      {"EMPTYREVEXTFILENAMES", {}},
      {"EXTERNALDOCS", {}},
      {"LINKTASK2DOC", {}},
  };
  for (const auto& q : queries) {
    SCOPED_TRACE(q.keyword);
    EXPECT_EQ(query(q.keyword, {"RevDes", "ID"}), q.rows);
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
  }
  send("FILLEMPTYREVTASK", names({"N1", "N2", "N3", "N4", "N5"}));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  EXPECT_EQ(query("PM_TASKS,ID", {"RevName", "RevDes", "ID"}),
            (Names{"N1|Task 1|1", "N2|Task 2|3", "N3|Task 3|4", "N4|Task 4|6", "N5|Task 5|8"}));
  EXPECT_EQ(query("RELWBSTASK2TASK"), (Names{"N1|N2", "N1|N3", "N4|N5"}));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
}

// Master: Sub's row, A (TA, Anna on it), B (TB, after A), C unnamed; Anna (R1), Ben (R2), Cleo
// unnamed. Sub: S (TS); Sam unnamed. A blank row before every row and after the last.
json schedule() {
  json a = row("A", "TA", {{"assignments", {{{"resource", 1}, {"work", 60}}}}});
  json b = row("B", "TB", {{"predecessors", {{{"uid", 2}}}}});
  return testing::withBlankRows(
      world({plan("Master", "/data/Master.mpp", {a, b, row("C")}, {"/data/Sub.mpp"},
                  {row("Anna", "R1"), row("Ben", "R2"), row("Cleo")}),
             plan("Sub", "/data/Sub.mpp", {row("S", "TS")}, {}, {row("Sam")})}));
}

// The commands that add, remove or name rows: the blank rows stay where they were, and a row
// added at an anchor takes the anchor's place, the blank rows above it counted.
TEST_F(BlankRowsTest, CommandsPassOverBlankRowsAndKeepThemInPlace) {
  const Names tasks = {"-", "/data/Sub.mpp", "-", "A", "-", "B", "-", "C", "-"};
  const Names resources = {"-", "Anna", "-", "Ben", "-", "Cleo", "-"};
  const struct {
    const char* keyword;
    Variant value;
    Names tasks;                  // Master's task rows afterwards
    Names resources;              // Master's resource rows afterwards
    const char* query = nullptr;  // then gives the revision names named
    Names named = {};
  } cases[] = {
      {"ADDTASK",
       Variant(dictionary({{"x^$&&$^TB", Variant(taskRecord("TN", "N"))}})),
       {"-", "/data/Sub.mpp", "-", "A", "-", "N", "B", "-", "C", "-"},
       resources},
      {"ADDRES",
       Variant(dictionary({{"x^$&&$^R2", Variant(resourceRecord("RN", "Nina", "n@x"))}})),
       tasks,
       {"-", "Anna", "-", "Nina", "Ben", "-", "Cleo", "-"}},
      {"REMOVETASK",
       array({"", "TB"}),
       {"-", "/data/Sub.mpp", "-", "A", "-", "-", "C", "-"},
       resources},
      {"REMOVERES", array({"", "R2"}), tasks, {"-", "Anna", "-", "-", "Cleo", "-"}},
      {"FILLEMPTYREVTASK",
       names({"U1", "U2"}),
       tasks,
       resources,
       "PM_TASKS",
       {"U1", "TA", "TB", "U2", "TS"}},
      {"FILLEMPTYREVRES",
       names({"V1", "V2"}),
       tasks,
       resources,
       "PM_RESOURCES",
       {"R1", "R2", "V1", "V2"}},
      {"CLEANREVNAMES", Variant(int32_t{1}), tasks, resources, "PM_TASKS", {"", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    start(schedule());
    send(c.keyword, c.value);
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    EXPECT_EQ(layout(0, "tasks"), c.tasks);
    EXPECT_EQ(layout(0, "resources"), c.resources);
    EXPECT_EQ(layout(1, "tasks"), (Names{"-", "S", "-"}));
    if (c.query) {
      EXPECT_EQ(query(c.query), c.named);
    }
  }
}

}  // namespace
}  // namespace marlowick
