#pragma once
// Keywords the component would pass over in silence: GetValue and SetValue do nothing and record
// no error for a keyword they do not know. The checker warns of them before anything runs.
#include <optional>
#include <string>
#include <vector>

#include "common/variant.hpp"
#include "integration/dispatch.hpp"

namespace marlowick::cli {

// The warning for a GetValue or SetValue call whose keyword the operation does not know ("SetValue
// keyword \"SYNCTASKS\" is none of the component's, so the call does nothing; did you mean
// SYNCTASK?"), nothing for any other call. args are the call's arguments, the name second.
std::optional<std::string> keywordWarning(const Member& member, const std::vector<Variant>& args);

}  // namespace marlowick::cli
