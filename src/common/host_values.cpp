/*
 * Forwards reads of host dictionaries and arrays to the Variant and HostDictionary members, whose
 * errors pass through to the caller.
 */
#include "common/host_values.hpp"

#include <utility>

namespace marlowick {

Ref<HostDictionary> hostDictionary(const Variant& value) { return value.as<HostDictionary>(); }

// asArray is called only for its error, so a non-array fails here, not at the first iteration.
HostKeys::HostKeys(Variant keys) : keys_(std::move(keys)) { (void)keys_.asArray(); }

HostKeys hostKeys(HostDictionary& dictionary) { return HostKeys(dictionary.Keys()); }

Variant hostItem(HostDictionary& dictionary, const std::string& key) {
  return dictionary.Item(Variant(key));
}

int64_t hostUBound(const Variant& array) { return array.asArray().ubound(); }

const Variant& hostElement(const Variant& array, int64_t index) {
  return array.asArray().at(index);
}

}  // namespace marlowick
