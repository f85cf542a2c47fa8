// GetValue and SetValue: the keyword syntax, the keyword tables, the document links behind
// "EXTERNALDOCS" and "LINK...", and the first exchange a host makes with a schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/host.hpp"
#include "common/collection.hpp"
#include "common/convert.hpp"
#include "integration/integration_fixture.hpp"
#include "msproject/document_links.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::world;
using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

json linked(const std::string& name, int uid, const std::string& address,
            const std::string& revName = "", const std::string& linkRevName = "") {
  json t = {{"uid", uid}, {"name", name}, {"hyperlink", "link"}, {"hyperlinkAddress", address}};
  if (!revName.empty()) t["fields"]["Text30"] = revName;
  if (!linkRevName.empty()) t["fields"]["Text29"] = linkRevName;
  return t;
}

json docName(const std::string& spelling, const std::string& value) {
  return json::array(
      {{{"name", "Client"}, {"value", "x"}}, {{"name", spelling}, {"value", value}}});
}

// Master inserts Sub (summary " Sub ", with its blanks); both carry a linked task.
json linkWorld(bool subHasDocName = true) {
  json master = testing::project("Master", "/data/Master.mpp", {"/data/Sub.mpp"});
  master["tasks"].push_back(linked("Drawing", 2, "/m/drawing.pdf", "T-1", "F-1"));
  master["tasks"].push_back({{"uid", 3}, {"name", "Plain"}});
  master["properties"] = docName("docname", "D-100");
  json sub = testing::project(" Sub ", "/data/Sub.mpp");
  sub["tasks"].push_back(linked("Piles", 1, "/s/piles.pdf"));
  if (subHasDocName) sub["properties"] = docName("DOCNAME", "D-200");
  json w = world({master, sub});
  w["selection"]["tasks"] =
      json::array({json::array({"Sub.mpp", 1}), json::array({"Master.mpp", 3}),
                   json::array({"Master.mpp", 2})});
  return w;
}

class ValueOperationsTest : public testing::IntegrationTest {
 protected:
  // A fresh application and object on every call.
  void start(const json& w) {
    object_.reset();
    testing::resetGlobals();
    useWorld(w);
    freshObject();
  }
  Variant getValue(const std::string& name, const std::string& objid = "ROOT") {
    return call("GetValue", {objid, name});
  }
  size_t errorLineCount() { return texts("WriteError").size(); }

  static Lines strings(const Variant& v) {
    Lines out;
    for (const Variant& item : *v.as<Collection>()) out.push_back(CStr(item));
    return out;
  }
  static Rows records(const Variant& v) {
    Rows out;
    for (const Variant& record : *v.as<Collection>()) out.push_back(strings(record));
    return out;
  }
};

// The keyword is the name's first part, blanks around it and letter case not counting; the
// parts after a comma go to the routine. An empty name has no first part.
TEST_F(ValueOperationsTest, GetValueReadsTheKeywordFromTheName) {
  const struct {
    const char* name;
    Variant::Type type;
    int32_t error;
  } cases[] = {
      {"COMPONENTNAME", Variant::Type::String, 0},
      {"  externalDocs  ", Variant::Type::Object, 0},
      {" ExternalDocs ,Text1, Number3", Variant::Type::Object, 0},
      {"EXTERNAL DOCS", Variant::Type::Empty, 0},
      {"NOSUCHKEYWORD", Variant::Type::Empty, 0},
      {",EXTERNALDOCS", Variant::Type::Empty, 0},
      {"", Variant::Type::Empty, err::SubscriptOutOfRange},
      {"   ", Variant::Type::Empty, err::SubscriptOutOfRange},
  };
  start(linkWorld());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("name \"") + c.name + "\"");
    log().clear();
    EXPECT_EQ(getValue(c.name).type(), c.type);
    EXPECT_EQ(errorLineCount(), c.error ? 2u : 0u);  // logged by the operation itself
    EXPECT_EQ(texts("WriteIn").front(), "Integration.CADintegr2_GetValue");
    EXPECT_EQ(texts("WriteOut").back(), "Integration.CADintegr2_GetValue");
    EXPECT_EQ(errorNumber(), c.error);
  }
  EXPECT_EQ(getValue("componentname"), Variant("Master.mpp"));
}

// Each linked task once, under the project that owns it, though Master's task collection lists
// Sub's tasks too.
TEST_F(ValueOperationsTest, DocumentLinksCoverTheFamilyInFamilyOrder) {
  start(linkWorld());
  EXPECT_EQ(strings(getValue("EXTERNALDOCS")), (Lines{"/m/drawing.pdf", "/s/piles.pdf"}));
  EXPECT_EQ(records(getValue("LINKPROJ2DOC")), (Rows{{"Master", "D-100"}, {" Sub ", "D-200"}}));
  EXPECT_EQ(records(getValue("LINKTASK2DOC")),
            (Rows{{"T-1", "F-1", "/m/drawing.pdf"}, {"", "", "/s/piles.pdf"}}));
  EXPECT_EQ(errorNumber(), 0);
  // A document without subprojects: its own rows only.
  EXPECT_EQ(records(getValue("LINKPROJ2DOC", "SUB")), (Rows{{" Sub ", "D-200"}}));
  EXPECT_EQ(strings(getValue("EXTERNALDOCS", "sub")), Lines{"/s/piles.pdf"});
}

// The selection's linked tasks, in selection order, whatever the ID; only exactly True (-1)
// takes the selection.
TEST_F(ValueOperationsTest, SelectedTaskLinksFollowTheSelection) {
  start(linkWorld());
  EXPECT_EQ(records(getValue("LINKSELECTEDTASK2DOC", "NOSUCHDOC")),
            (Rows{{"", "", "/s/piles.pdf"}, {"T-1", "F-1", "/m/drawing.pdf"}}));
  EXPECT_EQ(errorNumber(), 0);
  const Rows familyOrder{{"T-1", "F-1", "/m/drawing.pdf"}, {"", "", "/s/piles.pdf"}};
  EXPECT_EQ(records(Variant(MSProjGetTaskDocLinks("ROOT", VbBool(1)))), familyOrder);
}

// A failing routine returns what it had gathered; its error is logged by it and by GetValue.
TEST_F(ValueOperationsTest, ALinkQueryThatFailsReturnsWhatItGathered) {
  const struct {
    const char* name;
    json world;
    const char* keyword;
    const char* objid;
    size_t items;
    int32_t error;
  } cases[] = {
      {"a project without DocName", linkWorld(false), "LINKPROJ2DOC", "ROOT", 1, err::ObjectNotSet},
      {"a document that is not open", linkWorld(), "EXTERNALDOCS", "NOSUCHDOC", 0,
       err::ObjectNotSet},
      {"a view without tasks",
       [] {
         json w = linkWorld();
         w["selection"] = {{"view", "none"}};
         return w;
       }(),
       "LINKSELECTEDTASK2DOC", "ROOT", 0, 1100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.world);
    log().clear();
    const Variant result = getValue(c.keyword, c.objid);
    ASSERT_TRUE(result.isObject());
    EXPECT_EQ(result.as<Collection>()->count(), static_cast<int32_t>(c.items));
    EXPECT_EQ(errorLineCount(), 4u);
    EXPECT_EQ(errorNumber(), c.error);
  }
}

// The fault sweep for the queries: whichever automation call fails, the query records an error
// and hands the host the collection gathered so far.
TEST_F(ValueOperationsTest, EveryFailingCallOfAQueryIsRecorded) {
  for (const char* keyword :
       {"EMPTYREVTASKNAMES", "SELECTEDEMPTYREVTASKNAMES", "EMPTYREVRESNAMES",
        "EMPTYREVEXTFILENAMES", "SELECTEDEMPTYREVEXTFILENAMES", "EXTERNALDOCS", "LINKPROJ2DOC",
        "LINKTASK2DOC", "LINKSELECTEDTASK2DOC"}) {
    SCOPED_TRACE(keyword);
    start(linkWorld());
    ASSERT_TRUE(getValue(keyword).isObject());
    ASSERT_EQ(errorNumber(), 0);
    const int64_t calls = world_->totalCalls();
    for (int64_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(calls));
      start(linkWorld());
      world_->failAnyCall(k, 1004, "Simulated failure");
      const Variant result = getValue(keyword);
      EXPECT_NE(errorNumber(), 0);
      ASSERT_TRUE(result.isObject());
      EXPECT_FALSE(result.isNothing());
    }
  }
}

// SetValue's keyword is the name upper-cased and nothing else.
TEST_F(ValueOperationsTest, SetValueTakesOnlyTheExactKeywordInAnyLetterCase) {
  const struct {
    const char* name;
    bool fills;
  } cases[] = {
      {"FILLEMPTYREVTASK", true},    {"fillEmptyRevTask", true}, {" FILLEMPTYREVTASK", false},
      {"FILLEMPTYREVTASK,x", false}, {"NOSUCHCOMMAND", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json p = testing::project("Plan", "/data/Plan.mpp");
    p["tasks"].push_back({{"name", "Design"}});
    start(world({p}));
    Array names{0, {Variant(), Variant("T-1")}};
    call("SetValue", {"ROOT", c.name, Variant(names)});
    EXPECT_EQ(errorNumber(), 0);
    const json saved = world_->save()["projects"][0]["tasks"][0];
    EXPECT_EQ(saved.contains("fields"), c.fills);
  }
}

// The clean's value must convert to a 16-bit integer before anything is cleaned.
TEST_F(ValueOperationsTest, CleanRevNamesConvertsItsValueFirst) {
  const struct {
    Variant value;
    int32_t error;
  } cases[] = {
      {Variant(int32_t{1}), 0},
      {Variant(2.5), 0},
      {Variant(int32_t{40000}), err::Overflow},
      {Variant("abc"), err::TypeMismatch},
      {Variant(), 0},  // Empty converts to 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(typeName(c.value) + " " + CStr(c.value));
    json p = testing::project("Plan", "/data/Plan.mpp");
    p["tasks"].push_back({{"name", "Design"}, {"fields", {{"Text30", "T-1"}}}});
    start(world({p}));
    call("SetValue", {"ROOT", "CLEANREVNAMES", c.value});
    EXPECT_EQ(errorNumber(), c.error);
    const bool cleaned = !world_->save()["projects"][0]["tasks"][0].contains("fields");
    EXPECT_EQ(cleaned, c.error == 0);
    const Lines entries = texts("WriteIn");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "MSProjCleanRevNames"), c.error ? 0 : 1);
    EXPECT_EQ(errorLineCount(), c.error ? 2u : 0u);  // once, by the operation
  }
}

// Selecting an object reads the active project and nothing else, whatever the value is; the
// document ID is not looked up.
TEST_F(ValueOperationsTest, SelectObjectReadsNoValue) {
  for (const Variant& value : {Variant(), Variant("not even a number"), Variant(Array{0, {}})}) {
    SCOPED_TRACE(typeName(value));
    start(world({testing::project("Plan", "/data/Plan.mpp")}));
    call("SetValue", {"no such document", "selectObject", value});
    EXPECT_EQ(errorNumber(), 0);
    const Lines entries = texts("WriteIn");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "MSProjSelectAssyComponent"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "MSProjGetDocumentFromId"), 0);
  }
}

TEST_F(ValueOperationsTest, WithoutTheApplicationNothingRuns) {
  start(nullptr);
  EXPECT_TRUE(getValue("EXTERNALDOCS").isEmpty());
  EXPECT_EQ(errorNumber(), err::CannotCreateObject);
  log().clear();
  // The value is not converted: the body does not run.
  call("SetValue", {"ROOT", "CLEANREVNAMES", Variant("not even a number")});
  EXPECT_EQ(errorLineCount(), 4u);  // by the attachment and by the operation
  EXPECT_EQ(errorNumber(), err::CannotCreateObject);
}

// The first exchange with a schedule: list the unnamed tasks, name them, find none unnamed, then
// read the task records and the dependency relations, every row now named.
TEST_F(ValueOperationsTest, TheFirstContactExampleNamesEveryTask) {
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(cli::runHost({"run", MARLOWICK_EXAMPLES "/first-contact.json"}, in, out, err),
            cli::kExitRan)
      << err.str();
  std::vector<json> answers;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
  ASSERT_EQ(answers.size(), 5u);
  const json script = json::parse(std::ifstream(MARLOWICK_EXAMPLES "/first-contact.json"));
  EXPECT_EQ(answers[0]["result"]["Collection"].size(), script["calls"][1][3]["Array"].size());
  for (const json& answer : answers) EXPECT_EQ(answer["error"]["number"], 0) << answer.dump();
  EXPECT_EQ(answers[2]["result"], json({{"Collection", json::array()}}));
  const json& records = answers[3]["result"]["Collection"];
  ASSERT_FALSE(records.empty());
  for (const json& record : records) {
    const json& first = record["Dictionary"][0];
    EXPECT_EQ(first[0], "RevName");
    EXPECT_NE(first[1], "") << record.dump();
  }
  const json& relations = answers[4]["result"]["Collection"];
  ASSERT_FALSE(relations.empty());
  for (const json& relation : relations) {
    EXPECT_NE(relation["Collection"][0], "") << relation.dump();
    EXPECT_NE(relation["Collection"][1], "") << relation.dump();
  }
}

}  // namespace
}  // namespace marlowick
