#pragma once
// The extra fields a record query asks for: the names after the keyword, resolved to field ids
// by the application's field-name lookup.
#include <cstdint>
#include <string>
#include <vector>

#include "common/dictionary.hpp"

namespace marlowick {

// A map from requested name (exactly as split) to its field id (Long), in order of first
// occurrence. Elements 1 and up of args are looked up in the field family (pjTask, pjResource);
// a name the application does not know, that gives 0 or whose lookup fails is dropped, and a
// repeated name keeps its first id. Ends with ClearError: a dropped name leaves no error behind.
Dictionary requestedFields(const std::vector<std::string>& args, int32_t fieldFamily);

}  // namespace marlowick
