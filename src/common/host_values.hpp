#pragma once
// What the host hands the commands: dictionaries of records and records themselves, read only
// through the members a host dictionary answers by name ("count", "Item", "keys"), and arrays,
// read by upper bound and by element. Any dictionary class of the host serves, not only ours: the
// COM server puts the host's IDispatch behind HostDictionary, and arrays reach us as Array.
#include <cstdint>
#include <string>
#include <vector>

#include "common/variant.hpp"

namespace marlowick {

class HostDictionary {
 public:
  virtual ~HostDictionary() = default;
  virtual int32_t Count() = 0;                   // "count"
  virtual Variant Item(const Variant& key) = 0;  // "Item"
  virtual Variant Keys() = 0;                    // "keys": an array of the keys, in order
  // The item of a text key read where the dictionary keeps it, for a dictionary of this process:
  // the same item "Item" gives, without a copy. Valid until the dictionary changes. Null when
  // the dictionary does not lend its items (the host's own, behind IDispatch): ask "Item" then.
  virtual const Variant* lendItem(const std::string& /*key*/) { return nullptr; }
};

// The value as a host dictionary: Nothing gives a null reference (91 when used); a value that is
// no object, or an object that is no dictionary, raises 13.
Ref<HostDictionary> hostDictionary(const Variant& value);
// The keys of a dictionary in its order, as its "keys" member gave them, kept as that array
// rather than copied: a list of records has one key per record.
class HostKeys {
 public:
  HostKeys() : keys_(Array{}) {}
  // 13 when keys is no array.
  explicit HostKeys(Variant keys);
  const std::vector<Variant>& items() const { return keys_.asArray().items; }
  std::vector<Variant>::const_iterator begin() const { return items().begin(); }
  std::vector<Variant>::const_iterator end() const { return items().end(); }

 private:
  Variant keys_;
};
HostKeys hostKeys(HostDictionary& dictionary);
// An item by a key given as text.
Variant hostItem(HostDictionary& dictionary, const std::string& key);

// The upper bound of an array; 13 for a value that is no array.
int64_t hostUBound(const Variant& array);
// The element at an index; 13 for a value that is no array, 9 for an index outside its bounds.
const Variant& hostElement(const Variant& array, int64_t index);

}  // namespace marlowick
