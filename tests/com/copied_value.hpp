#pragma once
// A value read from a peer with the host dictionaries in it copied into Dictionary objects,
// through the members a command reads (Count, Keys, Item), for the tests that print or compare
// what came back as the command-line host's value encoding shows it.
#include <memory>
#include <stdexcept>

#include "common/collection.hpp"
#include "common/convert.hpp"
#include "common/dictionary.hpp"
#include "common/host_values.hpp"

namespace marlowick::com::test {

inline Variant copiedValue(const Variant& value, int depth = 0) {
  if (depth > 64) throw std::runtime_error("a value nested more than 64 deep");
  if (value.isArray()) {
    Array out;
    out.lbound = value.asArray().lbound;
    for (const Variant& item : value.asArray().items)
      out.items.push_back(copiedValue(item, depth + 1));
    return Variant(std::move(out));
  }
  if (!value.isObject() || value.isNothing()) return value;
  const ObjectPtr& object = value.asObject();
  if (auto collection = std::dynamic_pointer_cast<Collection>(object)) {
    auto out = std::make_shared<Collection>();
    for (const Variant& item : *collection) out->add(copiedValue(item, depth + 1));
    return Variant(out);
  }
  auto host = std::dynamic_pointer_cast<HostDictionary>(object);
  if (!host || std::dynamic_pointer_cast<Dictionary>(object)) return value;
  auto out = std::make_shared<Dictionary>();
  for (const Variant& key : hostKeys(*host)) {
    out->add(CStr(key), copiedValue(host->Item(key), depth + 1));
  }
  return Variant(out);
}

}  // namespace marlowick::com::test
