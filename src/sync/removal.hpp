#pragma once
// "REMOVETASK", "REMOVERES", "REMOVETBOM", "REMOVERBOM": rows and relations the host deleted on its
// side, removed from the active project's family. Each value is an array of texts read from index
// 1 (index 0 is not read): revision names, or relation keys (task revision name, "^$&&$^", the
// successor's or the resource's revision name).
//
// Each returns True when the array had an element 1 and every element was gone through. A name no
// row carries is passed over; any other failure ends the list there, the removals before it made.
// The element count is 16 bits wide: an upper bound above 32766 fails before anything is removed.
#include <string>

#include "common/variant.hpp"

namespace marlowick {

bool MSProjRemoveTaskList(const std::string& docId, const Variant& value);
bool MSProjRemoveResList(const std::string& docId, const Variant& value);
// Deletes every dependency of the predecessor whose successor's revision name, trimmed, is the
// key's second part, trimmed.
bool MSProjRemoveDepList(const std::string& docId, const Variant& value);
// Deletes every assignment of the task to the resource.
bool MSProjRemoveAssoList(const std::string& docId, const Variant& value);

}  // namespace marlowick
