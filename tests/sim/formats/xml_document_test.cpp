// The checking layer over pugixml in a long document: the line a message names, wherever in the
// document the fault is and whatever text before it was decoded.
#include "sim/formats/xml_document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace marlowick::sim {
namespace {

// Tasks whose names and notes of several lines carry references (which the parse decodes in
// place, shortening the text), with `tail` after the last of them. Written as producers write
// them (plain), the document has no comment and no reference in an attribute; else it has both.
std::string longDocument(int tasks, const std::string& tail, bool plain = false) {
  std::string doc = "<?xml version=\"1.0\"?>\n<Project>\n<Tasks>\n";
  for (int i = 0; i < tasks; ++i) {
    doc += "<Task><UID>" + std::to_string(i) + "</UID><Name a=\"" +
           (plain ? "x and y" : "x &amp; y") + "\">Fish &amp; Chips " + std::to_string(i) +
           "</Name>\n<Notes>first &lt;line&gt;\nsecond &#233;" + (plain ? "" : "<!-- c -->") +
           "\n" + "third &#x2013;\n</Notes></Task>\n";
  }
  return doc + tail + "\n</Tasks>\n</Project>\n";
}

// The line of the first occurrence of marker in the document as written.
int lineOfMarker(const std::string& doc, const std::string& marker) {
  size_t at = doc.find(marker);
  return 1 +
         static_cast<int>(std::count(doc.begin(), doc.begin() + static_cast<ptrdiff_t>(at), '\n'));
}

// Elements within each other, levels deep, on one line.
std::string nested(int levels) {
  std::string out;
  for (int i = 0; i < levels; ++i) out += "<a>";
  for (int i = 0; i < levels; ++i) out += "</a>";
  return out;
}

TEST(XmlDocument, AFaultDeepInADocumentNamesItsLine) {
  struct Case {
    std::string tail;
    const char* reason;
  };
  const Case cases[] = {
      {"<Task><Name b=\"1\" c=\"2\" b=\"3\">x</Name></Task>", "the attribute b is repeated"},
      {nested(300), "elements nest more than 256 deep"},
      {"<Task><Name>A &nbsp; B</Name></Task>", "the unknown entity &nbsp;"},
      {"<Task><Name a=\"&bogus;\">x</Name></Task>", "the unknown entity &bogus;"},
      {"<Task><Notes>x<!-- c -->y &#0;</Notes></Task>", "&#0; names no character XML allows"},
      {"<Task>text &#xZ; <UID>1</UID></Task>", "malformed character reference &#xZ;"},
      {"<Task><Name>A & B</Name></Task>", "'&' not followed by an entity"},
  };
  for (const Case& c : cases) {
    for (bool plain : {false, true}) {
      SCOPED_TRACE(c.tail.substr(0, 60) + (plain ? " plain" : ""));
      std::string doc = longDocument(2000, c.tail, plain);
      int line = lineOfMarker(doc, c.tail);
      try {
        xml::parse(doc);
        ADD_FAILURE() << "parsed";
      } catch (const xml::ParseError& e) {
        EXPECT_EQ(std::string(e.what()), "line " + std::to_string(line) + ": " + c.reason);
      }
    }
  }
}

// The reader names the line of a value it cannot take after the document is parsed.
TEST(XmlDocument, LinesOfNodesAfterDecodedTextAreTheLinesAsWritten) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain" : "with a comment and an attribute reference");
    std::string doc =
        longDocument(3000, "<Task><UID>last</UID>\n<Name>end &amp; more</Name></Task>", plain);
    auto document = xml::parse(doc);
    pugi::xml_node tasks = document->tree.document_element().child("Tasks");
    pugi::xml_node last = tasks.last_child();
    EXPECT_STREQ(last.child("Name").child_value(), "end & more");
    EXPECT_EQ(xml::lineOf(*document, last.child("UID")), lineOfMarker(doc, "<UID>last"));
    EXPECT_EQ(xml::lineOf(*document, last.child("Name")), lineOfMarker(doc, "<Name>end"));
    pugi::xml_node first = tasks.first_child();
    EXPECT_STREQ(first.child("Name").child_value(), "Fish & Chips 0");
    EXPECT_STREQ(first.child("Name").attribute("a").value(), plain ? "x and y" : "x & y");
    EXPECT_STREQ(first.child("Notes").child_value(),
                 "first <line>\nsecond \xC3\xA9\nthird \xE2\x80\x93\n");
    EXPECT_EQ(xml::lineOf(*document, first.child("Notes")), 5);
    EXPECT_EQ(xml::lineOf(*document, document->tree.document_element()), 2);
  }
}

// A reference in a comment is text as written, wherever the comment is: nothing past it is taken
// for what its decoding left over.
TEST(XmlDocument, AReferenceInACommentIsLeftAsWritten) {
  for (const char* head : {"", "<?xml version=\"1.0\"?>\n"}) {
    SCOPED_TRACE(head);
    const std::string doc = std::string(head) +
                            "<!-- a > b &amp; c -->\n<Project>\n<Name>x &amp; y</Name>\n"
                            "<UID>1</UID>\n</Project>\n";
    auto document = xml::parse(doc);
    pugi::xml_node root = document->tree.document_element();
    EXPECT_STREQ(root.child("Name").child_value(), "x & y");
    EXPECT_EQ(xml::lineOf(*document, root.child("UID")), lineOfMarker(doc, "<UID>"));
  }
}

// The bytes are checked many at a time, before the text is parsed: a fault is found wherever it
// lies, at the start or end of such a block or in the few bytes after the last whole one, and
// named on its line.
TEST(XmlDocument, AControlCharacterOrBadUtf8IsFoundAtAnyPlace) {
  const std::string doc = "<Project>\n<Name>" + std::string(40, 'n') + "</Name>\n</Project>";
  struct Fault {
    const char* byte;
    const char* reason;
  };
  const Fault faults[] = {{"\x01", "the control character U+0001 is not allowed in XML"},
                          {"\x1F", "the control character U+001F is not allowed in XML"},
                          {"\xC3", "the document is not valid UTF-8"},
                          {"\xFF", "the document is not valid UTF-8"}};
  for (const Fault& fault : faults) {
    for (size_t at = 0; at < doc.size(); ++at) {
      std::string bad = doc;
      bad.replace(at, 1, fault.byte);
      SCOPED_TRACE(std::to_string(at) + " " + fault.reason);
      const int line = 1 + static_cast<int>(std::count(doc.begin(), doc.begin() + at, '\n'));
      try {
        xml::parse(bad);
        ADD_FAILURE() << "parsed";
      } catch (const xml::ParseError& e) {
        EXPECT_EQ(std::string(e.what()), "line " + std::to_string(line) + ": " + fault.reason);
      }
    }
  }
  // Tab, line feed, carriage return and text above ASCII are taken anywhere in a value.
  std::string good = doc;
  good.replace(doc.find("nnnn"), 4, "\t\r\n\xC3\xA9");
  EXPECT_NO_THROW(xml::parse(good));
}

// A node and everything below it as text: type, name, value and attributes, children in order.
void describe(pugi::xml_node node, std::string& out) {
  out += std::to_string(node.type()) + "<" + node.name() + ">" + node.value();
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    out += " " + std::string(a.name()) + "=" + a.value();
  }
  out += "{";
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    describe(child, out);
  }
  out += "}";
}

// A document of elements alone has its references decoded by pugixml as it parses; the same
// document with a comment after its declaration takes the walk that decodes value by value. Both
// must give the same tree, for every project file the tests hold.
TEST(XmlDocument, EveryFixtureGivesTheSameTreeEitherWayOfDecoding) {
  namespace fs = std::filesystem;
  int compared = 0;
  for (const char* folder : {"mspdi", "interop"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(MARLOWICK_FIXTURES) / folder)) {
      if (entry.path().extension() != ".xml") continue;
      SCOPED_TRACE(entry.path().filename().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      if (!text.starts_with("<")) continue;  // a byte-order mark: not a case of this test
      const size_t declaration = text.starts_with("<?xml") ? text.find("?>") + 2 : 0;
      std::string commented = text;
      commented.insert(declaration, "<!-- c -->");
      std::string plain, walked;
      describe(xml::parse(text)->tree.document_element(), plain);
      describe(xml::parse(commented)->tree.document_element(), walked);
      EXPECT_EQ(plain, walked);
      ++compared;
    }
  }
  EXPECT_GE(compared, 20);
}

}  // namespace
}  // namespace marlowick::sim
