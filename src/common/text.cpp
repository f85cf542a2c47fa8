// Text helpers on UTF-8 strings.
#include "common/text.hpp"

#include <algorithm>
#include <cstdint>

#include "common/unicode_upper_table.hpp"
#include "common/utf8.hpp"

namespace marlowick {

namespace {

char32_t upperCodePoint(char32_t cp) {
  using unicode::kUpperRanges;
  const auto* end = kUpperRanges + unicode::kUpperRangeCount;
  // The last range starting at or before cp.
  const auto* it = std::upper_bound(kUpperRanges, end, cp,
                                    [](char32_t c, const auto& r) { return c < r.start; });
  if (it == kUpperRanges) return cp;
  const unicode::UpperRange& r = *(it - 1);
  char32_t offset = cp - r.start;
  // A code point between steps or past the end has no mapping. For start 100, step 2 and count 3,
  // 102 maps, 103 falls between steps, and 106 gives index 3, past the last.
  if (offset % r.step != 0 || offset / r.step >= r.count) return cp;
  // Signed arithmetic, as delta can be negative.
  return static_cast<char32_t>(static_cast<int32_t>(cp) + r.delta);
}

}  // namespace

std::string trim(std::string_view s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

std::string upper(std::string_view s) {
  // Most names are ASCII: upper-cased in place in one copy.
  std::string out(s);
  size_t ascii = 0;
  for (; ascii < out.size() && static_cast<unsigned char>(out[ascii]) < 0x80; ++ascii) {
    char& c = out[ascii];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (ascii == out.size()) return out;
  // Keeps the converted ASCII prefix and rebuilds the rest from s, because an upper-case form may
  // take a different number of bytes.
  out.resize(ascii);
  for (size_t pos = ascii; pos < s.size();) {
    char c = s[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      ++pos;
      continue;
    }
    char32_t cp = 0;
    size_t len = decodeUtf8(s, pos, cp);
    if (len == 0) {
      out += c;  // an invalid byte stays as it is
      ++pos;
      continue;
    }
    encodeUtf8(upperCodePoint(cp), out);
    pos += len;
  }
  return out;
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
  std::vector<std::string> parts;
  if (s.empty()) return parts;
  // An empty separator would match at start every time without advancing, so the loop below would
  // not end; the whole text is the single part.
  if (separator.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  size_t start = 0;
  for (size_t hit; (hit = s.find(separator, start)) != std::string_view::npos;) {
    parts.emplace_back(s.substr(start, hit - start));
    start = hit + separator.size();
  }
  // The rest is added even when empty, so "a," gives "a" and "". Matches do not overlap: "aaa"
  // split at "aa" gives "" and "a".
  parts.emplace_back(s.substr(start));
  return parts;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Folding keeps the byte count, so different sizes cannot match. Bytes outside A to Z compare
  // exactly, which leaves "É" and "é" different.
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace marlowick
