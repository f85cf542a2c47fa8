// Rows made text without pugixml must come out byte for byte as pugixml prints them, or be left
// to it: saved files are compared with what was opened.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "sim/formats/project_xml_row_text.hpp"

namespace marlowick::sim::xmlwrite {
namespace {

// pugixml's own parse, and one like that of opened documents: a text kept in its element.
constexpr unsigned kParses[] = {pugi::parse_default, pugi::parse_default |
                                                         pugi::parse_embed_pcdata |
                                                         pugi::parse_ws_pcdata_single};

std::string printed(pugi::xml_node node, unsigned depth) {
  struct Out : pugi::xml_writer {
    void write(const void* data, size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
    std::string text;
  } out;
  node.print(out, "\t", pugi::format_default, pugi::encoding_utf8, depth);
  return out.text;
}

// Rows as documents give them: nested elements, empty ones, attributes, text beside elements.
TEST(ProjectXmlRowText, IsWhatPugixmlPrints) {
  const char* const kRows[] = {
      "<Task/>",
      "<Task><UID>1</UID><Name>Pumps &amp; valves &lt;A&gt; \"q\" 'a'</Name></Task>",
      ("<Task><Name></Name><Notes/><ExtendedAttribute><FieldID>1</FieldID><Value>x</Value>"
       "</ExtendedAttribute></Task>"),
      "<Task a=\"1 &amp; &lt; &gt; &quot; '\" b='x'><UID>2</UID></Task>",
      "<Task>text<UID>3</UID>more<Name>n</Name></Task>",
      "<Task><A>lead<B><C>deep</C></B></A><D>line\nfeed\ttab</D><E> </E></Task>",
      "<p:Task xmlns:p=\"urn:x\"><p:UID>4</p:UID></p:Task>",
      "<Task><Name>caf\xc3\xa9 \xe2\x80\x93 \xff</Name></Task>",
  };
  for (const char* row : kRows) {
    for (unsigned parse : kParses) {
      SCOPED_TRACE(std::string(row) + ", parse " + std::to_string(parse));
      pugi::xml_document document;
      ASSERT_TRUE(document.load_string(row, parse));
      for (unsigned depth : {0u, 2u}) {
        std::string text = "kept";
        ASSERT_TRUE(appendRowText(document.first_child(), depth, text));
        EXPECT_EQ(text, "kept" + printed(document.first_child(), depth));
      }
    }
  }
}

// Every byte in a text and in an attribute value, escaped as pugixml escapes it.
TEST(ProjectXmlRowText, EscapesEveryByteAsPugixml) {
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    pugi::xml_document document;
    pugi::xml_node row = document.append_child("Row");
    const std::string value = std::string("a") + static_cast<char>(c) + "b";
    row.append_attribute("v") = value.c_str();
    row.append_child("Text").text().set(value.c_str());
    std::string text;
    ASSERT_TRUE(appendRowText(row, 1, text));
    EXPECT_EQ(text, printed(row, 1));
  }
}

// A changed element's content, written as a text in its place, is what pugixml prints once the
// element holds that text alone, as the writer leaves it: empty or not, held as a text before
// or not, with elements inside it or not.
TEST(ProjectXmlRowText, WritesPatchedElementsAsTheirText) {
  for (unsigned parse : kParses) {
    SCOPED_TRACE(parse);
    pugi::xml_document document;
    ASSERT_TRUE(
        document.load_string("<Task><UID>1</UID><Name>old</Name><WBS>1.2</WBS><Notes/>"
                             "<Hyperlink/><Link k=\"1\">lag<Type>1</Type></Link></Task>",
                             parse));
    pugi::xml_node task = document.first_child();
    const TextPatches patches = {{task.child("Name"), "new & <b>"},
                                 {task.child("WBS"), ""},
                                 {task.child("Notes"), ""},
                                 {task.child("Hyperlink"), "h"},
                                 {task.child("Link"), "flat"}};
    std::string text;
    ASSERT_TRUE(appendRowText(task, 2, text, &patches));
    for (auto [node, value] : patches) {
      while (node.first_child()) node.remove_child(node.first_child());
      node.text().set(value.c_str());
    }
    EXPECT_EQ(text, printed(task, 2));
  }
}

// What only pugixml writes is left to it, and nothing is appended.
TEST(ProjectXmlRowText, LeavesOtherNodesToPugixml) {
  const char* const kRows[] = {
      "<Task><!-- a comment --><UID>1</UID></Task>",
      "<Task><Name><![CDATA[a]]></Name></Task>",
      "<Task><?pi x?></Task>",
  };
  for (const char* row : kRows) {
    SCOPED_TRACE(row);
    pugi::xml_document document;
    ASSERT_TRUE(
        document.load_string(row, pugi::parse_default | pugi::parse_comments | pugi::parse_pi));
    std::string text = "kept";
    EXPECT_FALSE(appendRowText(document.first_child(), 1, text));
    EXPECT_EQ(text, "kept");
  }
}

}  // namespace
}  // namespace marlowick::sim::xmlwrite
