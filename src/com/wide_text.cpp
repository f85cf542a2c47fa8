/*
 * Converts text between the UTF-16 of COM and the UTF-8 used inside, one code point at a time.
 * Both directions go by explicit lengths, so a NUL inside the text is carried over like any other
 * character.
 */
#include "com/wide_text.hpp"

#include <new>

#include "common/utf8.hpp"

namespace marlowick::com {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

std::string toUtf8(const wchar_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    char32_t cp = c;
    if (isHigh(c) && i + 1 < length && isLow(text[i + 1])) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (isHigh(c) || isLow(c)) {
      cp = kReplacement;
    }
    encodeUtf8(cp, out);
  }
  return out;
}

std::string toUtf8(BSTR text) { return text ? toUtf8(text, SysStringLen(text)) : std::string(); }

std::wstring toUtf16(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t length = decodeUtf8(text, i, cp);
    if (length == 0) {
      cp = kReplacement;
      // Only one byte is passed over, so decoding resumes at the very next one and good text after
      // a bad byte is kept.
      i += 1;
    } else {
      i += length;
    }
    if (cp >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}

BSTR allocBstr(std::wstring_view text) {
  // Keeps the length within UINT for the cast below, and the byte count, twice that, within 32
  // bits.
  if (text.size() > 0x7FFFFFF0u) throw std::bad_alloc();
  BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!s) throw std::bad_alloc();
  return s;
}

BSTR allocBstr(std::string_view text) { return allocBstr(std::wstring_view(toUtf16(text))); }

}  // namespace marlowick::com
