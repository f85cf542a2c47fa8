// Field ids given as text, through every place a world or a project XML document names one: only
// a 32-bit whole number in decimal is an id. Numbers in any other form used to reach a
// floating-point to integer conversion whose result is undefined for values out of range.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>

#include "common/automation_error.hpp"
#include "sim/formats/project_xml.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

using nlohmann::json;

// A place that takes a field id, and the message a bad one gives there.
struct Entry {
  const char* name;
  // Loads whatever holds the id; throws what loading throws.
  void (*load)(const std::string& id);
  const char* message;
};

std::string jsonText(const std::string& text) { return json(text).dump(); }

void worldTitle(const std::string& id) {
  World::load(json::parse(R"({"fieldTitles": {)" + jsonText(id) + R"(: "RevName"}})"));
}

void projectTitle(const std::string& id) {
  World::load(
      json::parse(R"({"projects": [{"fieldTitles": {)" + jsonText(id) + R"(: "RevName"}}]})"));
}

void taskField(const std::string& id) {
  World::load(
      json::parse(R"({"projects": [{"tasks": [{"fields": {)" + jsonText(id) + R"(: "T-1"}}]}]})"));
}

void summaryField(const std::string& id) {
  World::load(
      json::parse(R"({"projects": [{"summary": {"fields": {)" + jsonText(id) + R"(: "P-1"}}}]})"));
}

// The resource's Text30 is 205521140; an id of the task table is no resource field.
void resourceField(const std::string& id) {
  std::string resourceId = id == "188744016" ? "205521140" : id;
  World::load(json::parse(R"({"projects": [{"resources": [{"name": "A", "fields": {)" +
                          jsonText(resourceId) + R"(: "R-1"}}]}]})"));
}

// The id as character data: '&', '<' and '>' written as references.
std::string xmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// A project XML document opens without the values it cannot take, and names each: the loads of
// documents fail here with what was skipped.
void parsedWithoutSkipping(const std::string& text) {
  XmlProject read = parseProjectXmlKept(text, "the text");
  if (!read.skipped.empty()) throw std::invalid_argument(read.skipped.front());
}

void xmlTaskAttribute(const std::string& id) {
  parsedWithoutSkipping(
      "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks><Task><UID>1</UID>"
      "<ExtendedAttribute><FieldID>" +
      xmlText(id) + "</FieldID><Value>T-1</Value></ExtendedAttribute></Task></Tasks></Project>");
}

void xmlDefinition(const std::string& id) {
  parsedWithoutSkipping(
      "<Project xmlns=\"http://schemas.microsoft.com/project\"><ExtendedAttributes>"
      "<ExtendedAttribute><FieldID>" +
      xmlText(id) +
      "</FieldID><Alias>RevName</Alias></ExtendedAttribute></ExtendedAttributes>"
      "</Project>");
}

const Entry kEntries[] = {
    {"WorldFieldTitles", worldTitle, "fieldTitles.%: not a field id"},
    {"ProjectFieldTitles", projectTitle, "projects[0].fieldTitles.%: not a field id"},
    {"TaskFields", taskField, "projects[0].tasks[0].fields.%: not a field id"},
    {"SummaryFields", summaryField, "projects[0].summary.fields.%: not a field id"},
    {"ResourceFields", resourceField, "projects[0].resources[0].fields.%: not a field id"},
    {"XmlTaskFieldID", xmlTaskAttribute,
     "the text: line 1: <FieldID> '%' skipped: is not a field id"},
    {"XmlDefinitionFieldID", xmlDefinition,
     "the text: line 1: <FieldID> '%' skipped: is not a field id"},
};

// Numbers that are not field ids: exponents, fractions (even of whole values), values past
// 32 bits (4483678608 is Text30's id plus 2^32, which a narrowing would take for Text30).
struct BadId {
  const char* name;
  const char* text;
};
const BadId kBadIds[] = {
    {"ExponentOfText30", "18874401e7"},  {"HugeExponent", "1e20"},
    {"WholeFraction", "188744016.0"},    {"ScientificText30", "1.88744016e8"},
    {"PastThirtyTwoBits", "4483678608"}, {"PastSixtyFourBits", "99999999999999999999"},
    {"PlusSign", "+188744016"},          {"Hexadecimal", "&HB400150"},
};

std::string withId(std::string message, const std::string& id) {
  return message.replace(message.find('%'), 1, id);
}

// The error message of a load, "" when it loads.
std::string failureOf(const Entry& entry, const std::string& id) {
  try {
    entry.load(id);
  } catch (const std::invalid_argument& e) {
    return e.what();
  } catch (const AutomationError& e) {
    return e.description();
  }
  return "";
}

void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.name; }
void PrintTo(const BadId& id, std::ostream* out) { *out << id.text; }

class BadFieldIds : public ::testing::TestWithParam<std::tuple<Entry, BadId>> {};

TEST_P(BadFieldIds, AreRefusedNamingThePlace) {
  const auto& [entry, id] = GetParam();
  EXPECT_NE(failureOf(entry, id.text).find(withId(entry.message, id.text)), std::string::npos)
      << failureOf(entry, id.text);
}

INSTANTIATE_TEST_SUITE_P(Entries, BadFieldIds,
                         ::testing::Combine(::testing::ValuesIn(kEntries),
                                            ::testing::ValuesIn(kBadIds)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

class GoodFieldIds : public ::testing::TestWithParam<Entry> {};

TEST_P(GoodFieldIds, LoadInDecimal) { EXPECT_EQ(failureOf(GetParam(), "188744016"), ""); }

INSTANTIATE_TEST_SUITE_P(Entries, GoodFieldIds, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldIds, AnXmlFieldIdMayBeSurroundedBySpace) {
  json project = parseProjectXml(
      "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks><Task><UID>1</UID>"
      "<ExtendedAttribute><FieldID>\n 188744016 \n</FieldID><Value>T-1</Value>"
      "</ExtendedAttribute></Task></Tasks></Project>");
  EXPECT_EQ(project["tasks"][0]["fields"], json::parse(R"({"188744016": "T-1"})"));
}

}  // namespace
}  // namespace marlowick::sim::testing
