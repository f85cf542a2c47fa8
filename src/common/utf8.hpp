#pragma once
// UTF-8 sequences: decoding one, encoding one, finding the first malformed one.
#include <cstddef>
#include <string>
#include <string_view>

namespace marlowick {

// Decodes the well-formed sequence at s[pos] into cp and returns its length (1 for ASCII); 0
// when it is malformed (a stray continuation byte, an overlong form, a surrogate, beyond
// U+10FFFF, cut short).
size_t decodeUtf8(std::string_view s, size_t pos, char32_t& cp);
// Appends the encoding of a code point (at most U+10FFFF).
void encodeUtf8(char32_t cp, std::string& out);
// The offset of the first byte that does not begin a well-formed sequence, or npos.
size_t invalidUtf8(std::string_view s);

}  // namespace marlowick
