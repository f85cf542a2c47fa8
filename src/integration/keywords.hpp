#pragma once
// The keywords of GetValue and SetValue, in the order the operations test them: what a host that
// checks a script before running it compares a keyword with.
#include <string_view>
#include <vector>

namespace marlowick {

const std::vector<std::string_view>& queryKeywords();    // GetValue's
const std::vector<std::string_view>& commandKeywords();  // SetValue's

}  // namespace marlowick
