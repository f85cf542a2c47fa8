#pragma once
// "SYNCRES" and "ADDRES": host resource records written into the resources of the active
// project's family, found by revision name (exactly as stored, blanks included) through gResDict.
#include <string>

#include "common/variant.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// value: a dictionary from resource revision name to resource record. True when it had an entry
// and every entry was gone through; a record that failed is reported when the list ends.
bool MSProjSyncResList(const std::string& docId, const Variant& value);
// True when the record (more than 2 entries) was applied; a null resource fails on the first
// write.
bool MSProjSyncRes(const Ref<Resource>& resource, const Variant& record);

// value: a dictionary whose keys are any text, "^$&&$^", then the anchor's revision name or
// nothing. A key without the separator ends the list; an anchor name no resource carries counts
// as no anchor.
bool MSProjAddResList(const std::string& docId, const Variant& value);
// Updates the resource that carries the record's "RevName" (trimmed), or creates one at the
// anchor's place (at the end of the active project without one); a created resource joins
// gResDict. Every resource it applies becomes a work resource.
bool MSProjAddRes(const Ref<Resource>& anchor, const Variant& record);

}  // namespace marlowick
