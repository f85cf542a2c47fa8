// The text of a saved project XML document is made row by row, apart from the tree of the rest of
// the document: it must be the very text pugixml gives for the whole document, so that reading
// the saved file and writing it out again changes no byte.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "sim/formats/project_xml.hpp"

namespace marlowick::sim {
namespace {

// The text pugixml writes for the document, a carriage return as the writer writes it.
std::string wholeTreeText(const std::string& saved) {
  pugi::xml_document tree;
  // The default flags drop the declaration, comments and processing instructions, so each is asked
  // for; otherwise the text written back would lack what the saved text has. Whitespace between
  // elements is still dropped, so the indentation compared below is the one that save() makes.
  const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                           pugi::parse_pi | pugi::parse_embed_pcdata;
  EXPECT_TRUE(tree.load_string(saved.c_str(), options)) << saved;
  struct Out : pugi::xml_writer {
    // pugixml hands over the text in pieces. A carriage return in element text comes out as the
    // raw byte, which a later parse would turn into a line feed, so it is put back as a reference.
    // Going byte by byte makes it irrelevant where a piece ends.
    void write(const void* data, size_t size) override {
      for (char c : std::string_view(static_cast<const char*>(data), size)) {
        text += c == '\r' ? std::string("&#13;") : std::string(1, c);
      }
    }
    std::string text;
  } out;
  tree.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  return out.text;
}

struct Case {
  const char* what;
  // A '%' marks where kTasks goes; a document without one is used as it stands.
  const char* document;
};

// One name holds both an escaped ampersand and a carriage return reference, so escaping within a
// row is compared too.
constexpr const char* kTasks =
    "<Tasks><Task><UID>0</UID><Name>Summary</Name></Task>"
    "<Task><UID>1</UID><ID>1</ID><Name>Pumps &amp; valves&#13;</Name><OutlineLevel>1</OutlineLevel>"
    "</Task><Task><UID>2</UID><ID>2</ID><Name>Roof</Name><OutlineLevel>1</OutlineLevel>"
    "<PredecessorLink><PredecessorUID>1</PredecessorUID></PredecessorLink></Task></Tasks>"
    "<Resources><Resource><UID>1</UID><Name>Anna</Name></Resource></Resources>"
    "<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID>"
    "</Assignment></Assignments>";

const Case kCases[] = {
    {"plain", "<Project xmlns=\"http://schemas.microsoft.com/project\"><Name>p</Name>%</Project>"},
    {"markup around the root",
     "<?xml version=\"1.0\"?><!-- before --><?app one?><Project "
     "xmlns=\"http://schemas.microsoft.com/project\" note=\"a &amp; &quot;b&quot;\">"
     "<!-- inside --><Title>T</Title>%<Calendars><Calendar><UID>1</UID></Calendar></Calendars>"
     "</Project><!-- after -->"},
    {"prefixed names",
     "<p:Project xmlns:p=\"http://schemas.microsoft.com/project\"><p:Name>p</p:Name>"
     "<p:Tasks><p:Task><p:UID>1</p:UID><p:Name>A</p:Name></p:Task></p:Tasks></p:Project>"},
    {"text in the root",
     "<Project xmlns=\"http://schemas.microsoft.com/project\">loose text<Name>p</Name>%"
     "more</Project>"},
    {"collections without rows",
     "<Project xmlns=\"http://schemas.microsoft.com/project\"><Name>p</Name><Tasks/>"
     "<Resources></Resources></Project>"},
    {"fields and their definitions",
     "<Project xmlns=\"http://schemas.microsoft.com/project\"><ExtendedAttributes>"
     "<ExtendedAttribute><FieldID>188743731</FieldID><FieldName>Text1</FieldName>"
     "<Alias>Code</Alias></ExtendedAttribute></ExtendedAttributes><Tasks><Task><UID>1</UID>"
     "<Name>A</Name><ExtendedAttribute><FieldID>188743731</FieldID><Value>x</Value>"
     "</ExtendedAttribute></Task></Tasks></Project>"},
};

TEST(ProjectXmlText, RowsWrittenApartGiveTheTextOfTheWholeDocument) {
  for (const Case& c : kCases) {
    std::string document = c.document;
    if (size_t at = document.find('%'); at != std::string::npos) document.replace(at, 1, kTasks);
    XmlProject kept = parseProjectXmlKept(document, "plan.xml");
    // The unedited pass must come first: the new name stays in kept.project, so the fresh document
    // below is made from the edited project as well.
    for (bool edited : {false, true}) {
      // The angle brackets make the edited row need escaping of its own.
      if (edited) kept.project["tasks"][0]["name"] = "Renamed <now>";
      const std::string saved = formatProjectXml(kept.project, kept.source.get());
      EXPECT_EQ(saved, wholeTreeText(saved)) << c.what << (edited ? ", edited" : "");
    }
    // Without the kept source the formatter has just the project to write from.
    const std::string fresh = formatProjectXml(kept.project);
    EXPECT_EQ(fresh, wholeTreeText(fresh)) << c.what << ", as a new document";
  }
}

}  // namespace
}  // namespace marlowick::sim
