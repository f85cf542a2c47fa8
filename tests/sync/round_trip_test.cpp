// The round trip a host makes: read records or relations, change some, send them all back, read
// again. The changes are there and nothing else moved; the schedule then saves as a project XML
// document that reads back to the same content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/convert.hpp"
#include "sim/formats/project_xml.hpp"
#include "support/schema_check.hpp"
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::plan;
using testing::row;
using testing::world;

// Master: Design -> Review (FS, 1 day) -> Issue; Anna on Design (8 h), Ben on Review. Sub: Piles.
// Every row is named, the one standing for Sub too (T0), as a host names them on first contact:
// a record under the empty name would name no row.
json schedule() {
  json review =
      row("Review", "T2", {{"predecessors", {{{"uid", 2}, {"lag", 480}}}}, {"wbs", "1.2"}});
  json issue = row("Issue", "T3", {{"predecessors", {{{"uid", 3}, {"type", 3}}}}});
  json design = row("Design", "T1", {{"assignments", {{{"resource", 1}, {"work", 480}}}}});
  review["assignments"] = {{{"resource", 2}, {"work", 90}, {"delay", 960}}};
  json w = world({plan("Master", "/data/Master.mpp", {design, review, issue}, {"/data/Sub.mpp"},
                       {row("Anna", "R1", {{"email", "anna@x.org"}}), row("Ben", "R2")}),
                  plan("Sub", "/data/Sub.mpp", {row("Piles", "S1")})});
  w["projects"][0]["tasks"][0]["fields"]["Text30"] = "T0";
  return w;
}

// Each item of a collection as JSON text, for comparing what was read.
std::vector<std::string> shown(const Variant& collection) {
  std::vector<std::string> out;
  for (const Variant& item : *collection.as<Collection>()) {
    std::string text;
    if (auto d = std::dynamic_pointer_cast<Dictionary>(item.asObject())) {
      for (const auto& [k, v] : *d) text += k + "=" + typeName(v) + ":" + CStr(v) + ";";
    } else {
      for (const Variant& v : *item.as<Collection>()) text += typeName(v) + ":" + CStr(v) + ";";
    }
    out.push_back(text);
  }
  return out;
}

class RoundTripTest : public testing::SyncTest {
 protected:
  Variant read(const char* query) { return call("GetValue", {"ROOT", query}); }

  // The records back as a command value, keyed by revision name; change edits one of them.
  template <class Change>
  Variant recordsBack(const Variant& records, Change change) {
    auto back = std::make_shared<Dictionary>();
    for (const Variant& item : *records.as<Collection>()) {
      auto record = std::dynamic_pointer_cast<Dictionary>(item.asObject());
      change(*record);
      back->add(record->item("RevName").asString(), item);
    }
    return Variant(back);
  }
  // The relations back as a command value: key from the two names, the elements as an array.
  template <class Change>
  Variant relationsBack(const Variant& relations, Change change) {
    auto back = std::make_shared<Dictionary>();
    for (const Variant& item : *relations.as<Collection>()) {
      Array elements{0, item.as<Collection>()->items()};
      change(elements);
      const std::string key = CStr(elements.items[0]) + "^$&&$^" + CStr(elements.items[1]);
      back->add(key, Variant(std::move(elements)));
    }
    return Variant(back);
  }

  // Every project saves as a project XML document that is valid against the schema and reads
  // back to itself.
  void savesAndReadsBack() {
    const json saved = world_->save();
    for (const json& project : saved.at("projects")) {
      const std::string xml = sim::formatProjectXml(project);
      const std::filesystem::path file = dir() / "saved.xml";
      std::ofstream(file) << xml;
      EXPECT_TRUE(testing::validatesAgainstSchema(file)) << xml;
      // The name is the file's, which a document read from text does not have.
      json back = sim::parseProjectXml(xml);
      back["name"] = project.at("name");
      EXPECT_EQ(sim::formatProjectXml(back), xml);
    }
  }
};

TEST_F(RoundTripTest, TaskRecordsComeBackWithTheirChangesOnly) {
  start(schedule());
  const Variant before = read("PM_TASKS");
  send("SYNCTASK", recordsBack(before, [](Dictionary& r) {
         if (r.item("RevName") == Variant("T2")) {
           r.setItem("RevDes", Variant("Review again"));
           r.setItem("TaskPriority", Variant(int32_t{800}));
           r.setItem("TaskPntCpt", Variant("25%"));
         }
       }));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  std::vector<std::string> expected = shown(before);
  std::vector<std::string> after = shown(read("PM_TASKS"));
  ASSERT_EQ(after.size(), expected.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i].find("RevName=String:T2;") == std::string::npos) {
      EXPECT_EQ(after[i], expected[i]);
    } else {
      EXPECT_NE(after[i].find("RevDes=String:Review again;"), std::string::npos) << after[i];
      EXPECT_NE(after[i].find("TaskPriority=Long:800;"), std::string::npos) << after[i];
      EXPECT_NE(after[i].find("TaskPntCpt=String:25%;"), std::string::npos) << after[i];
      EXPECT_NE(after[i].find("TaskStatus=String:On Schedule;"), std::string::npos) << after[i];
    }
  }
  savesAndReadsBack();
}

TEST_F(RoundTripTest, ResourceRecordsComeBackWithTheirChangesOnly) {
  start(schedule());
  const Variant before = read("PM_RESOURCES");
  send("SYNCRES", recordsBack(before, [](Dictionary& r) {
         if (r.item("RevName") == Variant("R2")) r.setItem("EMail", Variant(" ben@x.org "));
       }));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  std::vector<std::string> expected = shown(before);
  ASSERT_EQ(expected.size(), 2u);
  expected[1] = "RevName=String:R2;RevDes=String:Ben;EMail=String:ben@x.org;";
  EXPECT_EQ(shown(read("PM_RESOURCES")), expected);
  savesAndReadsBack();
}

TEST_F(RoundTripTest, TaskLinksComeBackWithTheirChangesOnly) {
  start(schedule());
  const Variant before = read("RELTASK2TASK");
  send("SYNCTBOM", relationsBack(before, [](Array& link) {
         if (link.items[0] == Variant("T1")) link.items[3] = Variant(int32_t{2});  // 2 hours
       }));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  std::vector<std::string> expected = shown(before);
  ASSERT_EQ(expected.size(), 2u) << errorMessage();
  expected[0] = "String:T1;String:T2;Long:1;Double:2;Integer:1;";
  EXPECT_EQ(shown(read("RELTASK2TASK")), expected);
  savesAndReadsBack();
}

TEST_F(RoundTripTest, AssignmentsComeBackWithTheirChangesOnly) {
  start(schedule());
  const Variant before = read("RELTASK2RES");
  send("SYNCRBOM", relationsBack(before, [](Array& assignment) {
         if (assignment.items[0] == Variant("T1")) assignment.items[2] = Variant(6.0);
       }));
  EXPECT_EQ(errorNumber(), 0) << errorMessage();
  std::vector<std::string> expected = shown(before);
  ASSERT_EQ(expected.size(), 2u) << errorMessage();
  expected[0] = "String:T1;String:R1;Double:6;Integer:1;Double:0;Integer:1;";
  EXPECT_EQ(shown(read("RELTASK2RES")), expected);
  savesAndReadsBack();
}

}  // namespace
}  // namespace marlowick
