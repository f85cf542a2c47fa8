/*
 * Checks trim, upper and split on UTF-8 text with tables that pair an input with the exact bytes
 * expected. Each test loops over its own table and keeps going after a mismatch, so one run
 * reports every failing row. The tests share no state and need no order. Inputs are given as C
 * strings, so a row cannot hold an embedded zero byte.
 */
#include "common/text.hpp"

#include <gtest/gtest.h>

namespace marlowick {
namespace {

using Texts = std::vector<std::pair<const char*, const char*>>;

// Trimming stops at the first character that is not a plain blank. " \t a " loses its outer blanks
// but keeps the tab and the blank behind it, giving "\t a". The no-break space (bytes C2 A0) stays
// too.
TEST(Trim, RemovesSpacesOnly) {
  const Texts cases = {{"", ""},
                       {"   ", ""},
                       {"  a b  ", "a b"},
                       {"\tab\t", "\tab\t"},
                       {" \t a ", "\t a"},
                       {"a\n ", "a\n"},
                       {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(trim(in), out) << '"' << in << '"';
}

TEST(Upper, MapsOneCodePointToOne) {
  const Texts cases = {
      {"Task 1-a_b", "TASK 1-A_B"},
      {"straße größe", "STRAßE GRÖßE"},  // ß has no single upper-case letter
      {"äöü", "ÄÖÜ"},
      {"élève à l'œuvre, ça ÿ", "ÉLÈVE À L'ŒUVRE, ÇA Ÿ"},
      {"zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
      {"αβγ δέκα ως", "ΑΒΓ ΔΈΚΑ ΩΣ"},
      {"привет ёж ї", "ПРИВЕТ ЁЖ Ї"},
      {"ǆ ǅ", "Ǆ Ǆ"},
      {"ŉ ﬁ", "ŉ ﬁ"},                            // several code points: kept
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},  // U+10428 -> U+10400, four bytes each
      {"日本 😀", "日本 😀"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(upper(in), out) << in;
}

// An invalid byte is copied as it stands and reading resumes at the byte after it. In
// "\xE4\xC3\xA4" the E4 announces three bytes but C3 is no continuation, so E4 is kept alone and
// C3 A4 still becomes C3 84.
TEST(Upper, KeepsInvalidBytes) {
  const Texts cases = {
      {"\xFF"
       "ab",
       "\xFF"
       "AB"},
      {"a\xC3", "A\xC3"},  // cut short at the end
      {"\xC3"
       "a",
       "\xC3"
       "A"},  // lead byte without continuation
      {"\xA4"
       "a",
       "\xA4"
       "A"},  // stray continuation byte
      {"\xC0\xAF"
       "a",
       "\xC0\xAF"
       "A"},  // overlong
      {"\xED\xA0\x80"
       "a",
       "\xED\xA0\x80"
       "A"},  // surrogate
      {"\xF4\x90\x80\x80"
       "a",
       "\xF4\x90\x80\x80"
       "A"},                             // beyond U+10FFFF
      {"\xE4\xC3\xA4", "\xE4\xC3\x84"},  // a broken sequence, then a valid ä
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(upper(in), out);
}

struct SplitCase {
  const char* text;
  const char* separator;
  std::vector<std::string> parts;
};

// Empty text gives no parts at all, while empty pieces between or after separators are kept. An
// empty separator returns the text whole. Matches are taken from the left without overlap: "aaa"
// by "aa" matches at position 0 and leaves "" and "a".
TEST(Split, AsVisualBasicSplits) {
  const SplitCase cases[] = {
      {"", ",", {}},
      {"a", ",", {"a"}},
      {"a,b", ",", {"a", "b"}},
      {"a,,b", ",", {"a", "", "b"}},
      {",", ",", {"", ""}},
      {"a,", ",", {"a", ""}},
      {"a,b", "", {"a,b"}},
      {"x^$&&$^y^$&&$^", "^$&&$^", {"x", "y", ""}},
      {"aaa", "aa", {"", "a"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split(c.text, c.separator), c.parts) << '"' << c.text << "\" by \"" << c.separator;
  }
}

}  // namespace
}  // namespace marlowick
