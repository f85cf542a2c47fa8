#include "common/host_values.hpp"

namespace marlowick {

Ref<HostDictionary> hostDictionary(const Variant& value) { return value.as<HostDictionary>(); }

std::vector<Variant> hostKeys(HostDictionary& dictionary) {
  const Variant keys = dictionary.Keys();
  return keys.asArray().items;
}

Variant hostItem(HostDictionary& dictionary, const std::string& key) {
  return dictionary.Item(Variant(key));
}

int64_t hostUBound(const Variant& array) { return array.asArray().ubound(); }

const Variant& hostElement(const Variant& array, int64_t index) {
  return array.asArray().at(index);
}

}  // namespace marlowick
