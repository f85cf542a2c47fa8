// Rows without a revision name are not entered in the lookups: a family with any number of them
// synchronises with the error state clear, and the empty name names no row. Two rows carrying
// one name are still a failure, 457, whose detail names the name.
#include <functional>

#include "diagnostics/error_state.hpp"
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::array;
using testing::dictionary;
using testing::json;
using testing::Names;
using testing::plan;
using testing::resourceRecord;
using testing::row;
using testing::taskRecord;
using testing::world;

Variant i16(int16_t v) { return Variant::integer(v); }

// Master (A "TA", B and C unnamed, D "TD" after A; Anna "R1" on A, Ben and Cleo unnamed, Dora
// "R4") inserts Sub (S unnamed, T "TT"; Sam unnamed, Tom "R6"). The row standing for Sub is
// unnamed too.
json family() {
  json a = row("A", "TA", {{"assignments", {{{"resource", 1}, {"work", 60}}}}});
  json d = row("D", "TD", {{"predecessors", {{{"uid", 2}}}}});
  return world({plan("Master", "/data/Master.mpp", {a, row("B"), row("C"), d}, {"/data/Sub.mpp"},
                     {row("Anna", "R1"), row("Ben"), row("Cleo"), row("Dora", "R4")}),
                plan("Sub", "/data/Sub.mpp", {row("S"), row("T", "TT")}, {},
                     {row("Sam"), row("Tom", "R6")})});
}

class UnnamedRowsTest : public testing::SyncTest {
 protected:
  // The keyword through SetValue, or through GetValue when value is null.
  void run(const char* keyword, const std::optional<Variant>& value) {
    if (value) {
      send(keyword, *value);
    } else {
      call("GetValue", {"ROOT", keyword});
    }
  }
};

struct Command {
  const char* keyword;
  std::optional<Variant> value;  // none for a query
};

// Each command of the lookups, and the lists and fills that rebuild one afterwards.
const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {"SYNCTASK", Variant(dictionary({{"TA", Variant(taskRecord("TA", "A 2"))}}))},
      {"SYNCRES", Variant(dictionary({{"R1", Variant(resourceRecord("R1", "Anna 2", "a@x"))}}))},
      {"SYNCTBOM", Variant(dictionary({{"TA^$&&$^TD", array({"TA", "TD", i16(1), "2", i16(2)})}}))},
      {"SYNCRBOM",
       Variant(dictionary({{"TD^$&&$^R4", array({"TD", "R4", "8", i16(1), "0", i16(1)})}}))},
      {"ADDTASK", Variant(dictionary({{"x^$&&$^TD", Variant(taskRecord("TN", "New"))}}))},
      {"ADDRES", Variant(dictionary({{"x^$&&$^R4", Variant(resourceRecord("RN", "Nina", ""))}}))},
      {"REMOVETASK", array({"", "TT"})},
      {"REMOVERES", array({"", "R6"})},
      {"REMOVETBOM", array({"", "TA^$&&$^TD"})},
      {"REMOVERBOM", array({"", "TA^$&&$^R1"})},
      {"FILLSELECTEDEMPTYREVTASK", array({"", "N1"})},
      {"CLEANREVNAMES", Variant(int32_t{0})},
      {"EMPTYREVRESNAMES", std::nullopt},
  };
  return all;
}

// Nothing fails, so nothing is logged: before, every rebuild met the second unnamed row.
TEST_F(UnnamedRowsTest, AFamilyWithSeveralUnnamedRowsSynchronisesWithoutAnError) {
  json w = family();
  w["selection"]["tasks"] = json::array({json::array({"Master.mpp", 3})});  // B
  for (const Command& c : commands()) {
    SCOPED_TRACE(c.keyword);
    start(w);
    const json before = world_->save();
    run(c.keyword, c.value);
    EXPECT_EQ(errorNumber(), 0) << errorMessage();
    EXPECT_EQ(errorLines(), Names{});
    if (c.value) {
      EXPECT_NE(world_->save(), before);
    }
  }
}

// A second row under a name is left out of the lookup, so the command reports 457 once it has
// done the rest, whichever routine cleared the error state in between.
TEST_F(UnnamedRowsTest, TwoRowsWithOneNameStillFailWith457NamingIt) {
  const struct {
    const char* keyword;
    bool resources;  // the resource Cleo carries Anna's name; else task C carries " TA "
    const char* detail;
  } cases[] = {
      {"SYNCTASK", false, "two tasks carry the revision name \"TA\""},
      {"SYNCRES", true, "two resources carry the revision name \"R1\""},
      {"SYNCTBOM", false, "two tasks carry the revision name \"TA\""},
      {"SYNCRBOM", true, "two resources carry the revision name \"R1\""},
      {"ADDTASK", false, "two tasks carry the revision name \"TA\""},
      {"ADDRES", true, "two resources carry the revision name \"R1\""},
      {"REMOVETASK", false, "two tasks carry the revision name \"TA\""},
      {"REMOVERES", true, "two resources carry the revision name \"R1\""},
      {"CLEANREVNAMES", true, "two resources carry the revision name \"R1\""},
      {"EMPTYREVRESNAMES", true, "two resources carry the revision name \"R1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    json w = family();
    if (c.resources) {
      w["projects"][0]["resources"][2]["fields"]["Text30"] = "R1";
    } else {
      w["projects"][0]["tasks"][3]["fields"]["Text30"] = " TA ";
    }
    start(w);
    const Command& command =
        *std::find_if(commands().begin(), commands().end(),
                      [&](const Command& k) { return k.keyword == c.keyword; });
    run(c.keyword, command.value);
    EXPECT_EQ(errorNumber(), err::DuplicateKey) << errorMessage();
    EXPECT_EQ(errorMessage(), "This key is already associated with an element of this collection");
    EXPECT_EQ(errorDetail(), c.detail);
  }
}

// The empty name is no key: a record, a removal or an anchor under it names no row, and none of
// the unnamed rows is touched. A row added without a name is not entered either, so a second one
// is added too.
TEST_F(UnnamedRowsTest, TheEmptyNameNamesNoRow) {
  const struct {
    const char* keyword;
    Variant value;
    int32_t error;  // a record that names no row is not applied: 91
    Names added;    // the rows after Master's own five
    Names addedResources;
  } cases[] = {
      {"SYNCTASK",
       Variant(dictionary({{"", Variant(taskRecord("", "Renamed"))}})),
       err::ObjectNotSet,
       {},
       {}},
      {"SYNCRES",
       Variant(dictionary({{"", Variant(resourceRecord("", "Renamed", ""))}})),
       err::ObjectNotSet,
       {},
       {}},
      {"REMOVETASK", array({"", ""}), 0, {}, {}},
      {"REMOVERES", array({"", ""}), 0, {}, {}},
      {"ADDTASK",
       Variant(dictionary({{"x^$&&$^", Variant(taskRecord("", "New"))},
                           {"y^$&&$^", Variant(taskRecord(" ", "Newer"))}})),
       0,
       {"New", "Newer"},
       {}},
      {"ADDRES",
       Variant(dictionary({{"x^$&&$^", Variant(resourceRecord("", "Nina", ""))},
                           {"y^$&&$^", Variant(resourceRecord("", "Nora", ""))}})),
       0,
       {},
       {"Nina", "Nora"}},
  };
  auto names = [this](const char* rows) {
    Names out;
    const json saved = world_->save();
    for (const json& r : saved.at("projects").at(0).at(rows)) out.push_back(r.at("name"));
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    start(family());
    send(c.keyword, c.value);
    EXPECT_EQ(errorNumber(), c.error) << errorMessage();
    Names tasks = {"/data/Sub.mpp", "A", "B", "C", "D"};
    tasks.insert(tasks.end(), c.added.begin(), c.added.end());
    Names resources = {"Anna", "Ben", "Cleo", "Dora"};
    resources.insert(resources.end(), c.addedResources.begin(), c.addedResources.end());
    EXPECT_EQ(names("tasks"), tasks);
    EXPECT_EQ(names("resources"), resources);
  }
}

}  // namespace
}  // namespace marlowick
