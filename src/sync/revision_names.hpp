#pragma once
// Revision names: the lists of rows that have none ("EMPTYREV..." queries), the fills that write
// the host's names into exactly those rows ("FILL..." commands), and clearing them
// ("CLEANREVNAMES").
#include <cstdint>
#include <string>

#include "common/collection.hpp"
#include "common/variant.hpp"
#include "common/vb_bool.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// The copies of the revision field ids that a fill passes by reference when it gives a field its
// title, and the titles; per thread, set when an Integration object is created.
extern thread_local int32_t gTaskRevFieldToName;
extern thread_local int32_t gTaskLinkRevFieldToName;
extern thread_local int32_t gResRevFieldToName;
extern thread_local std::string gRevFieldTitle;
extern thread_local std::string gLinkRevFieldTitle;

Ref<Collection> MSProjGetEmptyRevTaskNames(const std::string& docId, VbBool selectedOnly);
Ref<Collection> MSProjGetEmptyRevResourceNames(const std::string& docId, VbBool selectedOnly);
Ref<Collection> MSProjGetEmptyRevExtFileNames(const std::string& docId, VbBool selectedOnly);
void MSProjSetEmptyRevTask(const std::string& docId, const Variant& values, VbBool selectedOnly);
void MSProjSetEmptyRevResource(const std::string& docId, const Variant& values,
                               VbBool selectedOnly);
void MSProjSetEmptyRevExtFile(const std::string& docId, const Variant& values, VbBool selectedOnly);
bool MSProjCleanRevNames(const std::string& docId, int16_t scope);

}  // namespace marlowick
