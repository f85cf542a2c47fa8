/*
 * Checks how project XML documents become JSON projects and how those are written back, with
 * separate tests for the XML parser, the two trims and the ISO durations beneath. Reading is
 * tested first on fixture files and then on small documents built in place, since document() fixes
 * the lines that error messages name. Writing is tested mostly by reading the output again, so a
 * failed round trip may come from either side; the schema order test looks at the written elements
 * directly. Error cases compare the number and text of the AutomationError raised. The cases that
 * need real paths share a temporary directory that lasts for one test.
 */
#include "sim/formats/project_xml.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/automation_error.hpp"
#include "common/text.hpp"
#include "sim/formats/units.hpp"
#include "sim/formats/xml_document.hpp"
#include "sim/formats/xml_schema_values.hpp"
#include "sim/model/field_values.hpp"

namespace marlowick::sim {
namespace {

using nlohmann::json;

// MARLOWICK_FIXTURES must be a string literal set by the build. The count test compares fullName
// with this exact string, so changing how the path is joined changes what is expected there too.
std::string fixture(const std::string& name) {
  return std::string(MARLOWICK_FIXTURES) + "/mspdi/" + name;
}

// The error a call raises; nothing when it raises none.
template <class F>
std::optional<AutomationError> errorOf(F&& f) {
  // Only AutomationError is turned into a value. An exception of another type passes through and
  // fails the test, so a wrong error type cannot be mistaken for no error.
  try {
    f();
  } catch (const AutomationError& e) {
    return e;
  }
  return std::nullopt;
}

// A minimal document around the given Tasks children (and any other Project children).
std::string document(const std::string& tasks, const std::string& rest = "") {
  return "<?xml version=\"1.0\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">\n" +
         rest + "<Tasks>" + tasks + "</Tasks>\n</Project>\n";
}

// The pointer leads into the project passed in, so it holds only while that project lives and its
// tasks are unchanged. Each row must have a uid, because a const lookup of an absent key is not
// allowed in nlohmann::json.
const json* taskByUid(const json& project, long long uid) {
  for (const json& task : project["tasks"]) {
    if (task["uid"] == uid) return &task;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Real files

TEST(ReadProjectXml, CountsRowsLinksAndAssignmentsOfRealFiles) {
  // The tasks column counts blank rows too, so mspdinulltasks.xml has 8 rows of which 3 are blank.
  // Links and assignments are sums over all rows of the file.
  struct Case {
    const char* file;
    size_t tasks, blanks, resources, links, assignments;
  };
  const Case cases[] = {
      {"mspdirelations.xml", 5, 0, 0, 4, 0},  // its assignments are all unassigned
      {"mspdinulltasks.xml", 8, 3, 0, 0, 0},
      {"resource-type-project2016-mspdi.xml", 0, 0, 15, 0, 0},
      {"enterprise.xml", 1, 0, 1, 0, 0},
      {"assignment-assignments-project2002-mspdi.xml", 3, 0, 3, 0, 3},
      {"legacy_alias.xml", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    json project = readProjectXml(fixture(c.file));
    // The project keeps the path as it was passed in as fullName, and its last component as name.
    EXPECT_EQ(project["fullName"], fixture(c.file));
    EXPECT_EQ(project["name"], c.file);
    size_t blanks = 0, links = 0, assignments = 0;
    for (const json& task : project["tasks"]) {
      // The reader leaves out keys that have nothing to say, so each lookup needs a default: an
      // ordinary row has no "blank", and a row without links has no "predecessors", which counts
      // as 0.
      blanks += task.value("blank", false) ? 1 : 0;
      links += task.value("predecessors", json::array()).size();
      assignments += task.value("assignments", json::array()).size();
    }
    EXPECT_EQ(project["tasks"].size(), c.tasks);
    EXPECT_EQ(blanks, c.blanks);
    EXPECT_EQ(project["resources"].size(), c.resources);
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(assignments, c.assignments);
  }
}

TEST(ReadProjectXml, ReadsTheFieldsOfAKnownTaskAndItsLinkLagInMinutes) {
  json project = readProjectXml(fixture("mspdirelations.xml"));
  EXPECT_EQ(project["start"], "2006-09-21T08:00:00");
  EXPECT_EQ(project["finish"], "2006-09-25T17:00:00");
  // The summary task's own fields, as a task's.
  EXPECT_EQ(project["summary"], json::parse(R"({
    "name": "mspdirelations.xml", "type": 1, "wbs": "0", "fields": {"188743709": "3 days"},
    "start": "2006-09-21T08:00:00", "finish": "2006-09-25T17:00:00"})"));
  const json* task = taskByUid(project, 3);
  ASSERT_NE(task, nullptr);
  // The whole object is compared, so a key that is added or lost fails the test as a wrong value
  // does. The lag of 480 minutes is one 8-hour day.
  EXPECT_EQ(*task, json::parse(R"({
    "uid": 3, "name": "Task 3", "outlineLevel": 1, "wbs": "3", "fields": {"188743709": "1 day"},
    "start": "2006-09-25T08:00:00", "finish": "2006-09-25T17:00:00",
    "predecessors": [{"uid": 2, "type": 3, "lag": 480}]})"));
}

TEST(ReadProjectXml, BlankRowsKeepTheirPlaceAndUnassignedWorkIsDropped) {
  json project = readProjectXml(fixture("mspdinulltasks.xml"));
  std::vector<long long> order;
  // Blank rows carry a uid as well, so the order can be checked over every row without telling the
  // two kinds apart.
  for (const json& task : project["tasks"]) order.push_back(task["uid"]);
  EXPECT_EQ(order, (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A blank row holds these two keys and nothing else; code that walks the tasks cannot count on a
  // name or an outline level.
  EXPECT_EQ(project["tasks"][1], json({{"uid", 2}, {"blank", true}}));
  EXPECT_EQ(project["tasks"][2]["name"], "Task 2");
  EXPECT_EQ(project["tasks"][2]["outlineLevel"], 2);
  // When the last assignment of a task is dropped, the key is left out and not kept as an empty
  // array.
  EXPECT_FALSE(project["tasks"][2].contains("assignments"));  // resource -65535
}

TEST(ReadProjectXml, MapsResourceTypesDespiteUnknownAndMisplacedElements) {
  // A Project 2016 file: BuildNumber and GUID, NewTasksAreManual out of schema order.
  json project = readProjectXml(fixture("resource-type-project2016-mspdi.xml"));
  const json& resources = project["resources"];
  ASSERT_EQ(resources.size(), 15u);
  // In the project, type 0 is work, 1 is material and 2 is cost. The document numbers them
  // differently: a resource with Type 1 there is read as type 0, as the element order test below
  // shows.
  EXPECT_EQ(resources[0], json({{"uid", 1},
                                {"name", "Cost Resource 1"},
                                {"type", 2},
                                {"fields", {{"205520898", "C"}}}}));  // its Initials
  EXPECT_EQ(resources[5]["name"], "Material Resource 1");
  EXPECT_EQ(resources[5]["type"], 1);
  EXPECT_EQ(resources[10]["name"], "Work Resource 1");
  EXPECT_EQ(resources[10]["type"], 0);
}

TEST(ReadProjectXml, ReadsCustomFieldValuesOfSummaryTasksAndResources) {
  json project = readProjectXml(fixture("enterprise.xml"));
  // No summary task name and no title: the Name element names the summary.
  EXPECT_EQ(project["summary"]["name"], "Test Enterprise Resource Fields.Published.xml");
  EXPECT_EQ(project["summary"]["fields"]["188744729"], "EPT1");
  // Field values stay text whatever they stand for: a number is "100" and a date is its ISO form,
  // both under the field id as a string key.
  EXPECT_EQ(project["tasks"][0]["fields"]["188744279"], "100");
  EXPECT_EQ(project["resources"][0]["fields"]["205521352"], "2008-01-01T08:00:00");
  EXPECT_FALSE(project.contains("fieldTitles"));  // its definitions have no aliases
}

TEST(ReadProjectXml, AttachesAssignmentsToTheirTasksWithWorkInMinutes) {
  json project = readProjectXml(fixture("assignment-assignments-project2002-mspdi.xml"));
  // Work PT80H0M0S: hours beyond a day.
  EXPECT_EQ(project["tasks"][1]["assignments"], json::parse(R"([{"resource": 2, "work": 4800}])"));
}

TEST(ReadProjectXml, AliasesOfFieldDefinitionsAreFieldTitles) {
  // The titles are keyed by field id, as the fields of tasks and resources are, so a title can be
  // looked up with the key of a value.
  json titles = readProjectXml(fixture("legacy_alias.xml"))["fieldTitles"];
  EXPECT_EQ(titles.size(), 260u);
  EXPECT_EQ(titles["188743731"], "Text1t");
}

// ---------------------------------------------------------------------------------------------
// Derived documents

TEST(ParseProjectXml, ToleratesAnyElementOrderAndUnknownElements) {
  // Assignments come before the tasks and resources they name, so they can be attached only once
  // all rows are known. The UID 99 inside Future is not a child of Task and must not replace 7.
  // The task with UID 0 becomes the summary although it comes second, and it does not appear among
  // the tasks.
  std::string xml = R"(<Project xmlns="http://schemas.microsoft.com/project">
    <Assignments><Assignment><Work>PT16H0M0S</Work><Delay>550</Delay><ResourceUID>4</ResourceUID>
      <TaskUID>7</TaskUID><UID>1</UID></Assignment></Assignments>
    <Resources><Resource><Name>Ola</Name><UID>4</UID><Type>1</Type></Resource></Resources>
    <Tasks><Task><Name>Build</Name><Future><UID>99</UID></Future><UID>7</UID></Task>
      <Task><Name>Doc-7</Name><UID>0</UID></Task></Tasks>
    <GUID>E8CF43B5</GUID><StartDate>2025-01-06T08:00:00</StartDate><SaveVersion>14</SaveVersion>
  </Project>)";
  // The values by hand: PT16H0M0S is 16 * 60 = 960 minutes, a Delay of 550 tenths is 55 minutes,
  // and the document's Type 1 is type 0 in the project. GUID, SaveVersion and Future leave no
  // trace.
  EXPECT_EQ(parseProjectXml(xml), json::parse(R"({
    "summary": {"name": "Doc-7"}, "start": "2025-01-06T08:00:00",
    "tasks": [{"uid": 7, "name": "Build",
               "assignments": [{"resource": 4, "work": 960, "delay": 55}]}],
    "resources": [{"uid": 4, "name": "Ola", "type": 0}]})"));
}

TEST(ParseProjectXml, LagIsInTenthsOfAMinuteExceptInPercentFormats) {
  struct Case {
    const char* linkLag;
    const char* lagFormat;
    // Held as json because a lag is a number of minutes in one case and a text such as "50%" in
    // the other.
    json lag;
  };
  // In the plain formats the number is divided by 10, so 4805 gives 480.5 and the fraction is
  // kept. In formats 19 and 20 the number is the percentage itself, so 50 becomes "50%" and not 5.
  const Case cases[] = {{"4800", "7", 480},  {"-4800", "7", -480}, {"4805", "5", 480.5},
                        {"50", "19", "50%"}, {"25", "20", "25%"},  {"0", "21", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.linkLag) + " format " + c.lagFormat);
    std::string xml = document(
        "<Task><UID>1</UID></Task><Task><UID>2</UID><PredecessorLink><PredecessorUID>1"
        "</PredecessorUID><Type>1</Type><LinkLag>" +
        std::string(c.linkLag) + "</LinkLag><LagFormat>" + c.lagFormat +
        "</LagFormat></PredecessorLink></Task>");
    // A lag of 0 is left out, as the application takes it by default.
    EXPECT_EQ(parseProjectXml(xml)["tasks"][1]["predecessors"][0].value("lag", json(0)), c.lag);
  }
}

TEST(ParseProjectXml, SkipsLinksAndAssignmentsToRowsItDoesNotHold) {
  // Each entry fails for its own reason: no task 8, a link marked CrossProject although task 2
  // exists, no resource 5, and no task 9. The other end of each assignment is left valid or its
  // resource present, so one check cannot cover for another.
  std::string xml = document(
      "<Task><UID>1</UID><PredecessorLink><PredecessorUID>8</PredecessorUID></PredecessorLink>"
      "<PredecessorLink><PredecessorUID>2</PredecessorUID><CrossProject>1</CrossProject>"
      "</PredecessorLink></Task><Task><UID>2</UID></Task>",
      "<Assignments><Assignment><TaskUID>1</TaskUID><ResourceUID>5</ResourceUID></Assignment>"
      "<Assignment><TaskUID>9</TaskUID><ResourceUID>0</ResourceUID></Assignment></Assignments>"
      "<Resources><Resource><UID>0</UID></Resource></Resources>");
  // Neither row has an empty "predecessors" or "assignments" array: a list whose entries were all
  // skipped is left out.
  EXPECT_EQ(parseProjectXml(xml)["tasks"], json::parse(R"([{"uid": 1}, {"uid": 2}])"));
}

TEST(ParseProjectXml, RejectsWhatIsNotAProjectDocumentNamingTheLine) {
  struct Case {
    // A std::string and not a pointer, since several cases are built by document() and must own
    // their text.
    std::string xml;
    const char* reason;
  };
  const Case cases[] = {
      {"", "line 1: the document has no root element"},
      {"<Project>\n<Tasks>\n<Task>\n</Tasks></Project>",
       "line 4: an end tag does not match the element open there, or an element is not closed"},
      {"<Project>\n<Tasks>", "line 2: an end tag does not match"},
      {"<Project><Name>A &nbsp; B</Name></Project>", "the unknown entity &nbsp;"},
      {"<Project><Name>A & B</Name></Project>", "'&' not followed by an entity"},
      {"<Project><Name>&#0;</Name></Project>", "&#0; names no character"},
      {"<Project><Name>&#x4g;</Name></Project>", "malformed character reference"},
      {"<Project a=1/>", "an attribute is malformed (its value not quoted?)"},
      {"<Project a='1' a='2'/>", "the attribute a is repeated"},
      {"<Project/>\n<Project/>", "line 2: content after the root element"},
      {"<Project><!-- note </Project>", "a comment is malformed or not closed"},
      {"<Project>\xC3(</Project>", "not valid UTF-8"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Project/>", "encoded as ISO-8859-1"},
      {"<Schedule xmlns=\"http://schemas.microsoft.com/project\"/>",
       "the root element is <Schedule>"},
      {"<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"/>", "namespace"},
      {document("<Task><UID>x1</UID></Task>"), "Task UID 'x1' is not a whole number (line 3)"},
      {document("<Task><Name>A</Name></Task>"), "a Task has no UID (line 3)"},
      {document("<Task><UID>0</UID></Task>\n<Task><UID>0</UID></Task>"),
       "a second summary task (UID 0) (line 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto error = errorOf([&] { parseProjectXml(c.xml); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 1004);
    // Finding the prefix with rfind at position 0 is a "starts with" test. A text given directly
    // has no file name, so the message speaks of "the text"; a file's message starts with its
    // path.
    EXPECT_EQ(error->description().rfind("the text is not a project XML document: ", 0), 0u)
        << error->description();
    EXPECT_NE(error->description().find(c.reason), std::string::npos) << error->description();
  }
}

TEST(XmlParse, DecodesReferencesCdataAndLineEndsAndSkipsMarkup) {
  struct Case {
    const char* inner;
    const char* text;
  };
  // Written line ends become a single line feed, but a carriage return given as &#13; stays one.
  // Comments and processing instructions vanish without splitting the text around them: "a", "b"
  // and "c" must come back as "abc".
  const Case cases[] = {
      {"Fish &amp; Chips &lt;&gt; &quot;&apos;", "Fish & Chips <> \"'"},
      {"&#233;t&#xE9; &#x20AC; &#128512;", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"<![CDATA[a <b> & c]]>", "a <b> & c"},
      {"a<!-- x -->b<?pi y?>c", "abc"},
      {"x<![CDATA[ & ]]>y", "x & y"},
      {"line1\r\nline2\rline3&#13;", "line1\nline2\nline3\r"},
      {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    std::string doc = std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") +
                      "<!DOCTYPE r>\n<!-- c --><r a=\"1 &amp;\t2\"><n>" + c.inner + "</n></r>";
    auto document = xml::parse(doc);
    pugi::xml_node root = document->tree.document_element();
    // The reference is decoded and the tab written in the attribute becomes a space, as XML
    // normalizes white space in attribute values.
    EXPECT_STREQ(root.attribute("a").value(), "1 & 2");
    ASSERT_TRUE(root.child("n"));
    // child_value() gives only the first text node, so text and CDATA side by side must have been
    // joined into one node for "x & y" to be found whole.
    EXPECT_STREQ(root.child("n").child_value(), c.text);
    EXPECT_EQ(xml::lineOf(*document, root.child("n")), 3);
  }
}

// Few attributes are looked through, many are kept in a set: a repeat is found either way.
TEST(XmlParse, RefusesAnAttributeWrittenTwiceInShortAndLongTags) {
  // The counts lie closely on both sides of 16 and one lies well above, so that both ways of
  // looking for a repeat are used.
  for (int count : {2, 15, 16, 17, 40}) {
    // The tag is left open here so that the same text can be closed as it is or be given one more
    // attribute first.
    std::string tag = "<r";
    for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=\"x\"";
    std::string single = tag + "/>";
    EXPECT_NO_THROW(xml::parse(single)) << count;
    // Repeating the first and then the last name shows that the search covers both ends of the
    // list.
    for (int again : {0, count - 1}) {
      std::string doc = tag + " a" + std::to_string(again) + "=\"y\"/>";
      EXPECT_THROW(xml::parse(doc), xml::ParseError) << count << " then a" << again;
    }
  }
}

TEST(XmlParse, LimitsNestingDepth) {
  // The tags balance, so nothing but the depth of 300 can be the cause of the refusal.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  EXPECT_THROW(xml::parse(deep), xml::ParseError);
}

// What a hostile file may hold: each is refused with a message naming the fault, or read as it
// is meant, and none hangs the reader or exhausts the stack.
struct HostileCase {
  // Used as the test's name as well, so it must be unique in the list and made of letters and
  // digits.
  const char* name;
  // A std::string because some documents hold NUL bytes, at which a plain C string would end.
  std::string document;
  const char* refusal;  // nullptr: read, its task named "ok"
};

// GoogleTest finds this by argument type and prints the parameter with it. Without it a failure
// would show the bytes of the struct instead of the case's name.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// The names run from a0 to a(count - 1), so a99999 is the last one for a count of 100000. The
// repeat case relies on that, and on "<Project" being the first 8 characters.
std::string manyAttributes(int count) {
  std::string tag = "<Project xmlns=\"http://schemas.microsoft.com/project\"";
  for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=\"x\"";
  return tag + "><Tasks><Task><UID>1</UID><Name>ok</Name></Task></Tasks></Project>";
}

// The levels are closed again, so the document is well formed and only its depth can be refused.
std::string deepNesting(int levels) {
  std::string out = "<Project><Notes>";
  for (int i = 0; i < levels; ++i) out += "<a>";
  for (int i = 0; i < levels; ++i) out += "</a>";
  return out + "</Notes></Project>";
}

// Each character becomes one 16-bit unit with a zero high byte, which is right for ASCII only; any
// other input would need real conversion. The byte order mark comes first and tells the reader
// which half of a unit is the high one.
std::string utf16(const std::string& ascii, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    if (bigEndian) out += '\0';
    out += c;
    if (!bigEndian) out += '\0';
  }
  return out;
}

// Its one task is named "ok", the name the test looks for in cases that must be read. Keep it
// plain ASCII, since utf16() takes nothing else.
const std::string kOk =
    "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks><Task>"
    "<UID>1</UID><Name>ok</Name></Task></Tasks></Project>";

class HostileXmlTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileXmlTest, IsRefusedWithAMessageOrReadCorrectly) {
  const HostileCase& c = GetParam();
  std::optional<AutomationError> error;
  json project;
  // Caught here and not through errorOf, because the project that was read is needed when no error
  // is raised.
  try {
    project = parseProjectXml(c.document);
  } catch (const AutomationError& e) {
    error = e;
  }
  if (!c.refusal) {
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(project["tasks"][0]["name"], "ok");
    return;
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number(), 1004);
  EXPECT_NE(error->description().find(c.refusal), std::string::npos) << error->description();
}

// The repeated a99999 is inserted at 8, right after "<Project", so its twin comes 100000
// attributes later. The literal after \x01 is split because the escape would take the "b" as
// another hex digit. RawNul gives its length, 35, or the string would end at the NUL. One extra
// byte cuts the last UTF-16 unit in half. Offset 4 lies after the mark and the "<", where the
// bytes 00 D8 form a high surrogate with no low one following.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileXmlTest,
    ::testing::Values(
        HostileCase{"HundredThousandAttributes", manyAttributes(100000), nullptr},
        HostileCase{"AttributeRepeatedAmongHundredThousand",
                    manyAttributes(100000).insert(8, " a99999=\"y\""), "a99999 is repeated"},
        HostileCase{"EntityExpansion",
                    "<!DOCTYPE Project [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                    "<Project><Name>&b;</Name></Project>",
                    "declares entities"},
        HostileCase{"ExternalEntity",
                    "<!DOCTYPE Project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                    "<Project><Name>&x;</Name></Project>",
                    "declares entities"},
        HostileCase{"UndeclaredEntity", "<Project><Name>&x;</Name></Project>",
                    "the unknown entity &x;"},
        HostileCase{"ExternalDocumentTypeIsNotFetched",
                    "<!DOCTYPE Project SYSTEM \"http://example.invalid/p.dtd\">" + kOk, nullptr},
        HostileCase{"HundredThousandLevels", deepNesting(100000), "nest more than 256 deep"},
        HostileCase{"ControlCharacterReference", "<Project><Name>a&#1;b</Name></Project>",
                    "&#1; names no character XML allows"},
        HostileCase{"RawControlCharacter",
                    "<Project><Name>a\x01"
                    "b</Name></Project>",
                    "the control character U+0001"},
        HostileCase{"RawNul", std::string("<Project><Name>a\0b</Name></Project>", 35),
                    "the control character U+0000"},
        HostileCase{"NulReference", "<Project><Name>a&#0;b</Name></Project>",
                    "&#0; names no character"},
        HostileCase{"Utf16LittleEndian", utf16(kOk, false), nullptr},
        HostileCase{"Utf16BigEndianDeclared",
                    utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kOk, true), nullptr},
        HostileCase{"Utf16CutShort", utf16(kOk, false) + "x", "not valid UTF-16"},
        HostileCase{"LoneSurrogate", utf16(kOk, false).insert(4, std::string("\x00\xD8", 2)),
                    "not valid UTF-16"}),
    [](const auto& info) { return std::string(info.param.name); });

// XML white space around a value is not part of it; the application's own trim removes spaces
// only, so the two must not be mixed up.
struct TrimCase {
  const char* name;
  const char* text;
  const char* xmlTrimmed;
  const char* appTrimmed;
};

// Prints the name only, since the texts differ in white space that is hard to tell apart in a log.
void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class TrimSpaceTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimSpaceTest, XmlRemovesTabsAndLineBreaksTheApplicationOnlySpaces) {
  const TrimCase& c = GetParam();
  EXPECT_EQ(xml::trimSpace(c.text), c.xmlTrimmed);
  EXPECT_EQ(trim(c.text), c.appTrimmed);
}

// The application's trim stops at the first character that is not a space: " \t7\t " loses its
// outer spaces and keeps both tabs. The no-break space is kept by both, as XML counts only space,
// tab, line feed and carriage return as white space.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimSpaceTest,
    ::testing::Values(TrimCase{"Spaces", "  7 ", "7", "7"},
                      TrimCase{"TabAndLineFeed", "\t7\n", "7", "\t7\n"},
                      TrimCase{"IndentedOnItsOwnLine", "\r\n\t\t7\r\n\t", "7", "\r\n\t\t7\r\n\t"},
                      TrimCase{"MixedAroundSpaces", " \t7\t ", "7", "\t7\t"},
                      TrimCase{"InsideKept", "\ta b\tc\n", "a b\tc", "\ta b\tc\n"},
                      TrimCase{"NoBreakSpaceIsNoXmlSpace", "\u00a07", "\u00a07", "\u00a07"},
                      TrimCase{"OnlyWhiteSpace", " \t\n ", "", "\t\n"},
                      TrimCase{"Empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseProjectXml, ReadsValuesBrokenOverLinesAndIndentedWithTabs) {
  // The second argument is placed before Tasks, so the assignment is again read ahead of its task
  // and resource.
  std::string xml = document(
      "<Task><UID>\n\t\t7\n\t</UID><Name>\tBuild</Name>"
      "<ExtendedAttribute><FieldID>\r\n188743731\r\n</FieldID><Value>x</Value>"
      "</ExtendedAttribute></Task>\n"
      "<Task><UID>\t8\t</UID><IsNull>\n1\n</IsNull></Task>",
      "<StartDate>\n\t2025-01-06T08:00:00\n</StartDate>\n"
      "<Assignments><Assignment><TaskUID> 7\t</TaskUID><ResourceUID>\t4</ResourceUID>"
      "<Work>\n\tPT16H0M0S\n</Work></Assignment></Assignments>\n"
      "<Resources><Resource><UID>\n4\n</UID><Name>Ola</Name></Resource></Resources>\n");
  // Numbers, dates, durations, flags and field ids are read without the white space around them,
  // but the name keeps its tab: in free text it belongs to the value.
  EXPECT_EQ(parseProjectXml(xml), json::parse(R"({
    "start": "2025-01-06T08:00:00",
    "tasks": [{"uid": 7, "name": "\tBuild", "fields": {"188743731": "x"},
               "assignments": [{"resource": 4, "work": 960}]},
              {"uid": 8, "blank": true}],
    "resources": [{"uid": 4, "name": "Ola"}]})"));
}

// One reading of ISO durations everywhere, in working time: "P1D" is one 8-hour day, as "1d" is.
TEST(IsoDurations, AreReadInWorkingTime) {
  struct Case {
    const char* text;
    // Empty where the text is no duration, which keeps a refused text apart from "PT0H0M0S", a
    // valid duration of 0 minutes.
    std::optional<double> minutes;
  };
  // A week is 5 days (5 * 480 = 2400), a month 20 days (9600) and a year 12 such months (115200).
  // M means months before the T and minutes after it. Units must come in order, each with a number
  // and on its own side of the T, and a trailing space is refused, so callers trim first.
  const Case cases[] = {
      {"PT8H0M0S", 480},      {"PT40H0M0S", 2400},
      {"PT0H0M0S", 0},        {"PT71H1M0S", 4261},
      {"PT30S", 0.5},         {"PT1.5H", 90},
      {"P1DT2H", 600},        {"P2D", 960},
      {"-PT1H", -60},         {"P1Y", 115200},
      {"P1M", 9600},          {"PT1M", 1},
      {"P1W", 2400},          {"P1D", 480},
      {"", std::nullopt},     {"P", std::nullopt},
      {"PT", std::nullopt},   {"8H", std::nullopt},
      {"PT8", std::nullopt},  {"P1H", std::nullopt},
      {"PT1D", std::nullopt}, {"PT1M1H", std::nullopt},
      {"P1DT", std::nullopt}, {"PTT1H", std::nullopt},
      {"PT.H", std::nullopt}, {"PT8H ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(units::isoMinutes(c.text), c.minutes);
  }
  EXPECT_EQ(units::isoText(480), "PT8H0M0S");
  // The half minute becomes seconds: 1380.5 is 23 * 60 = 1380 minutes and 30 seconds. Days are
  // never used here, and a negative duration has one sign in front of the whole text.
  EXPECT_EQ(units::isoText(1380.5), "PT23H0M30S");
  EXPECT_EQ(units::isoText(-90), "-PT1H30M0S");
  // The field texts and the document's forms agree.
  EXPECT_EQ(parseDuration("P1D", kMinutesPerDay)->minutes, 480);
  EXPECT_EQ(parseDuration("1d", kMinutesPerDay)->minutes, 480);
  // The number depends on the unit alone, not on the amount, and elapsed days (8) are told apart
  // from working days (7).
  EXPECT_EQ(units::formatOf("3 edays"), 8);
  EXPECT_EQ(units::formatOf("40 hrs"), 5);
  EXPECT_EQ(units::formatOf("2 days"), 7);
}

// ---------------------------------------------------------------------------------------------
// Writing

const json kRichProject = json::parse(R"({
  "summary": {"name": "MASTER-01 & <Co>", "notes": "Line 1\nLine 2\r\n\"quoted\"",
              "priority": 700, "fields": {"188744016": "REV-B"}},
  "start": "2025-01-06T08:00:00", "finish": "2025-03-28T17:00:00",
  "fieldTitles": {"188744016": "RevName", "205521140": "Badge"},
  "tasks": [
    {"uid": 3, "name": "Entwurf prüfen", "outlineLevel": 1, "notes": "",
     "start": "2025-01-06T08:00:00", "finish": "2025-01-10T17:00:00", "priority": 500,
     "type": 1, "percentComplete": 40, "wbs": "1", "hyperlink": "Drawing",
     "hyperlinkAddress": "/docs/a&b.pdf", "fields": {"188744016": "T-100", "188743731": ""},
     "assignments": [{"resource": 1, "work": 2400, "delay": 0},
                     {"resource": 2, "work": 90.5, "delay": 55}]},
    {"uid": 5, "blank": true},
    {"uid": 9, "name": "Réalisation", "outlineLevel": 2, "type": 0,
     "predecessors": [{"uid": 3, "type": 1, "lag": 480}, {"uid": 4, "type": 3, "lag": "50%"},
                      {"uid": 3, "type": 0, "lag": -0.5}]},
    {"uid": 4, "name": "Sub", "outlineLevel": 1, "subproject": "/data/Sub1.mpp"}
  ],
  "resources": [
    {"uid": 1, "name": "Anna Kowalska", "email": "anna@example.com", "type": 0,
     "fields": {"205521140": "R-1"}},
    {"uid": 2, "name": "Beton", "type": 1},
    {"uid": 6, "blank": true},
    {"uid": 7, "name": "Travel", "type": 2}
  ]
})");

// The project as reading gives it back: the values the application takes by default (priority
// 500, type 0, no % complete, FS links without lag, no delay) are left out.
json withoutDefaults(json project) {
  // An absent key gives null, which equals none of the defaults, so it is left alone. The object
  // check comes first because value() throws on anything that is not an object.
  auto drop = [](json& object, const char* key, const json& otherwise) {
    if (object.is_object() && object.value(key, json()) == otherwise) object.erase(key);
  };
  // The default type is 0 for a task but 1 for a link. In kRichProject the first task loses its
  // priority 500 and keeps type 1, while the first link loses type 1 and keeps its lag of 480.
  auto task = [&](json& row) {
    drop(row, "priority", 500);
    drop(row, "type", 0);
    drop(row, "percentComplete", 0);
    if (row.contains("predecessors")) {
      for (json& link : row["predecessors"]) {
        drop(link, "type", 1);
        drop(link, "lag", 0);
      }
    }
    if (row.contains("assignments")) {
      for (json& item : row["assignments"]) drop(item, "delay", 0);
    }
  };
  // The summary follows the same rules as a task. Resources are not touched: their type is read
  // back even when it is 0, as for "Anna Kowalska".
  if (project.contains("summary")) task(project["summary"]);
  for (json& row : project["tasks"]) task(row);
  return project;
}

TEST(FormatProjectXml, RoundTripsARichProject) {
  // The project holds values that are easily lost: empty notes and fields, a link to a row further
  // down, fractions of a minute and a percent lag. Its notes contain a carriage return, which
  // survives only if written as a reference, because the parser turns a raw CR LF into a single
  // line feed.
  EXPECT_EQ(parseProjectXml(formatProjectXml(kRichProject)), withoutDefaults(kRichProject));
}

TEST(FormatProjectXml, WritesAProjectDocumentInSchemaOrder) {
  std::string text = formatProjectXml(kRichProject);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Project xmlns=\"http://schemas.microsoft.com/project\">\n",
                       0),
            0u);
  // Element orders of the schema, for the elements written.
  const std::vector<std::pair<std::string, std::vector<std::string>>> orders = {
      {"Project",
       {"SaveVersion", "Name", "Title", "StartDate", "FinishDate", "CurrencyCode",
        "ExtendedAttributes", "Tasks", "Resources", "Assignments"}},
      {"Task",
       {"UID",
        "ID",
        "Name",
        "Type",
        "IsNull",
        "WBS",
        "OutlineNumber",
        "OutlineLevel",
        "Priority",
        "Start",
        "Finish",
        "Duration",
        "DurationFormat",
        "Work",
        "Milestone",
        "IsSubproject",
        "SubprojectName",
        "PercentComplete",
        "PercentWorkComplete",
        "Hyperlink",
        "HyperlinkAddress",
        "HyperlinkSubAddress",
        "Notes",
        "PredecessorLink",
        "ExtendedAttribute"}},
      {"Resource",
       {"UID", "ID", "Name", "Type", "IsNull", "EmailAddress", "ExtendedAttribute",
        "IsCostResource"}},
      {"Assignment", {"UID", "TaskUID", "ResourceUID", "Delay", "Units", "Work"}},
      {"PredecessorLink", {"PredecessorUID", "Type", "LinkLag", "LagFormat"}},
      {"ExtendedAttribute", {"FieldID", "FieldName", "Value", "Alias"}}};
  // Elements still to be checked. Taking them from the back visits the tree depth first, and the
  // order of visits does not matter because each element is checked on its own.
  std::vector<pugi::xml_node> pending;
  // Must outlive the walk: pugi nodes are only handles into this document's tree.
  auto document = xml::parse(text);
  pugi::xml_node root = document->tree.document_element();
  pending.push_back(root);
  while (!pending.empty()) {
    pugi::xml_node element = pending.back();
    pending.pop_back();
    for (const auto& [name, order] : orders) {
      // An element without a list here is not checked itself, but its children are still queued
      // below.
      if (element.name() != name) continue;
      // Position in the list of the child seen last. Equal positions are allowed, so repeated
      // elements such as several PredecessorLink pass, while any step back fails.
      size_t last = 0;
      for (pugi::xml_node child : element.children()) {
        auto at = std::find(order.begin(), order.end(), child.name());
        // An element missing from the list ends the test, so a newly written element must be added
        // to the orders above. A text node has an empty name and would fail here too.
        ASSERT_NE(at, order.end()) << child.name() << " in " << name;
        size_t index = static_cast<size_t>(at - order.begin());
        EXPECT_GE(index, last) << child.name() << " after " << order[last] << " in " << name;
        last = index;
      }
    }
    for (pugi::xml_node child : element.children()) {
      if (child.type() == pugi::node_element) pending.push_back(child);
    }
  }
  // The summary task is written as the first Task, with UID 0.
  EXPECT_STREQ(root.child("Tasks").first_child().child("UID").child_value(), "0");
}

TEST(FormatProjectXml, WritesWhatTheDocumentHasNoFormForInTheFormsItHas) {
  struct Case {
    const char* task;      // written
    const char* readBack;  // read back
  };
  // Fields may be given by name in any case or by their title, and come back under their id. A
  // date without a time means midnight. Duration texts become minutes: "2d" is 960, "1.5eh" is 90
  // and "3d" is 1440. The links point at their own row because a link to an absent row would be
  // skipped on reading.
  const Case cases[] = {
      {R"({"fields": {"Text2": "a", "text1": "b", "RevName": "c"}})",
       R"({"uid": 1, "fields": {"188743734": "a", "188743731": "b", "188744016": "c"}})"},
      {R"({"uid": 4, "start": "2025-01-06", "finish": "2025-01-06T17:30"})",
       R"({"uid": 4, "start": "2025-01-06T00:00:00", "finish": "2025-01-06T17:30:00"})"},
      {R"({"uid": 2, "predecessors": [{"uid": 2, "lag": "2d"}, {"uid": 2, "lag": "1.5eh"}]})",
       R"({"uid": 2, "predecessors": [{"uid": 2, "lag": 960}, {"uid": 2, "lag": 90}]})"},
      {R"({"uid": 2, "assignments": [{"resource": 1, "work": "3d", "delay": "1h"}]})",
       R"({"uid": 2, "assignments": [{"resource": 1, "work": 1440, "delay": 60}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.task);
    // The title lets "RevName" be resolved, and resource 1 has to exist or the assignment would be
    // dropped when read back.
    json project = {{"fieldTitles", {{"188744016", "RevName"}}},
                    {"tasks", {json::parse(c.task)}},
                    {"resources", {{{"uid", 1}}}}};
    json back = parseProjectXml(formatProjectXml(project));
    EXPECT_EQ(back["tasks"][0], json::parse(c.readBack));
  }
}

// A value of a field the application has no such id for is read as the document's text; written
// into the document it came from, a changed one goes back as text as it does into a new one
// (it once dereferenced the missing field).
TEST(FormatProjectXml, WritesAFieldItDoesNotKnowAsItsTextIntoItsSource) {
  XmlProject kept = parseProjectXmlKept(
      document("<Task><UID>1</UID><ExtendedAttribute><FieldID>94372008</FieldID><Value>old"
               "</Value></ExtendedAttribute></Task>"),
      "plan.xml");
  json& fields = kept.project["tasks"][0]["fields"];
  ASSERT_EQ(fields["94372008"], "old");
  fields["94372008"] = "new";
  // The same change is written into the kept source and, with a null source, into a new document.
  // The cast gives both entries of the list one type, which the loop needs.
  for (const xml::Document* source :
       {kept.source.get(), static_cast<const xml::Document*>(nullptr)}) {
    json back = parseProjectXml(formatProjectXml(kept.project, source));
    EXPECT_EQ(back["tasks"][0]["fields"]["94372008"], "new")
        << (source ? "into its source" : "new");
  }
}

// A document without a summary task takes its summary name from its Name element; the save adds a
// summary task and must name it, since the Name element then holds the project's name.
TEST(FormatProjectXml, ASummaryTaskTheSaveAddsKeepsTheNameAsRead) {
  XmlProject kept = parseProjectXmlKept(
      "<Project xmlns=\"http://schemas.microsoft.com/project\"><Name>plan-root.xml</Name>"
      "<Resources><Resource><UID>1</UID><Name>Anna</Name></Resource></Resources></Project>",
      "plan.xml");
  ASSERT_EQ(kept.project["summary"]["name"], "plan-root.xml");
  // Now the Name element and the summary name differ on saving. Without this step the summary name
  // could be read back from Name, and the test would pass even if the summary task had no name.
  kept.project["name"] = "Plan";
  json back = parseProjectXml(formatProjectXml(kept.project, kept.source.get()));
  EXPECT_EQ(back["summary"]["name"], "plan-root.xml");
}

// With no rows at all the save adds no summary task: the title keeps the summary name.
TEST(FormatProjectXml, ADocumentWithoutRowsKeepsItsSummaryNameInTheTitle) {
  XmlProject kept = parseProjectXmlKept(
      "<Project xmlns=\"http://schemas.microsoft.com/project\"><Name>plan-root.xml</Name>"
      "</Project>",
      "plan.xml");
  // As above, the new name makes sure the summary name cannot come back from the Name element.
  kept.project["name"] = "Plan";
  json back = parseProjectXml(formatProjectXml(kept.project, kept.source.get()));
  EXPECT_EQ(back["summary"]["name"], "plan-root.xml");
}

TEST(FormatProjectXml, RowsWithoutUidTakeOneMoreThanTheLargestSoFar) {
  json project = {{"tasks", json::parse(R"([{"uid": 4}, {}, {"uid": 2}, {}])")}};
  json back = parseProjectXml(formatProjectXml(project));
  // Traced: 4 is given, the next row takes 4 + 1 = 5, the given 2 does not lower the largest, and
  // so the last row takes 6.
  EXPECT_EQ(back["tasks"], json::parse(R"([{"uid": 4}, {"uid": 5}, {"uid": 2}, {"uid": 6}])"));
}

TEST(FormatProjectXml, RaisesForValuesTheFormatCannotHold) {
  struct Case {
    const char* task;
    int32_t number;
  };
  // Error 13 is for a value of the wrong kind or one that cannot be read, including a link without
  // the uid of its predecessor. A field name that nothing resolves raises 1101, unlike an unknown
  // numeric id, which is written as text.
  const Case cases[] = {
      {R"({"uid": "seven"})", 13},
      {R"({"start": "tomorrow"})", 13},
      {R"({"priority": 1.5})", 13},
      {R"({"predecessors": [{"uid": 1, "lag": "soon"}]})", 13},
      {R"({"predecessors": [{"lag": 1}]})", 13},
      {R"({"assignments": [{"resource": 1, "work": [1]}]})", 13},
      {R"({"fields": {"NoSuchField": "x"}})", 1101},
      {R"({"name": {"a": 1}})", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.task);
    json project = {{"tasks", {json::parse(c.task)}}};
    auto error = errorOf([&] { formatProjectXml(project); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), c.number) << error->description();
  }
}

class ProjectXmlFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running side by side from deleting each
    // other's files.
    dir_ =
        std::filesystem::temp_directory_path() / ("project_xml_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  // Runs after a failed assertion as well, so no files are left for the next test.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ProjectXmlFile, WritesAndReadsBackWithTheNameOfThePath) {
  std::string path = (dir_ / "Master.xml").string();
  writeProjectXml(kRichProject, path);
  // kRichProject has neither key; the reader sets both from the path, so they are added to what is
  // expected.
  json expected = withoutDefaults(kRichProject);
  expected["fullName"] = path;
  expected["name"] = "Master.xml";
  EXPECT_EQ(readProjectXml(path), expected);
  // A finished write must leave nothing under this name beside the target.
  EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

TEST_F(ProjectXmlFile, RaisesForFilesItCannotOpenWriteOrRead) {
  std::string missing = (dir_ / "missing.xml").string();
  auto error = errorOf([&] { readProjectXml(missing); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number(), 1004);
  EXPECT_EQ(error->description(), "cannot open " + missing + ": No such file or directory");

  // The parent directories do not exist, and the error shows that writing does not create them.
  std::string nowhere = (dir_ / "no" / "such" / "dir.xml").string();
  error = errorOf([&] { writeProjectXml(kRichProject, nowhere); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number(), 1004);
  EXPECT_EQ(error->description(), "cannot write " + nowhere + ": No such file or directory");

  std::string other = (dir_ / "other.xml").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read.
  std::ofstream(other) << "<Workbook/>";
  error = errorOf([&] { readProjectXml(other); });
  ASSERT_TRUE(error);
  EXPECT_EQ(
      error->description(),
      other + " is not a project XML document: the root element is <Workbook>, not <Project>");
}

}  // namespace
}  // namespace marlowick::sim
