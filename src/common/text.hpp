#pragma once
// Text helpers. Strings are UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace marlowick {

// Removes leading and trailing space characters (U+0020 only; tabs and other blanks stay).
std::string trim(std::string_view s);
// Unicode-aware upper-casing, one code point to one (as Visual Basic's UCase: "straße" -> "STRAßE",
// "zażółć" -> "ZAŻÓŁĆ", "élève" -> "ÉLÈVE"). Invalid UTF-8 bytes are kept as they are.
std::string upper(std::string_view s);
// Splits at every occurrence of the separator (Visual Basic's Split): "" gives no parts,
// "a,,b" gives "a", "", "b".
std::vector<std::string> split(std::string_view s, std::string_view separator);
// Equal when only the letter case of ASCII letters differs (member names, keywords of our own).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace marlowick
