#pragma once
// Dictionary: the scripting runtime's dictionary. String keys compared exactly, entries in
// insertion order (kept across removals), O(1) add, lookup and remove. It answers the host's
// dictionary members too, so the records we hand out can come back as command values.
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/host_values.hpp"
#include "common/variant.hpp"

namespace marlowick {

class Dictionary : public Object, public HostDictionary {
 public:
  using Entry = std::pair<const std::string, Variant>;
  using const_iterator = std::list<Entry>::const_iterator;

  std::string typeName() const override { return "Dictionary"; }

  // Raises 457 when the key is present; the error's detail names the key.
  void add(const std::string& key, Variant item);
  // The same, the present key given back as false instead of the error: for the callers that
  // pass a key given twice over.
  bool tryAdd(const std::string& key, Variant item);
  bool exists(const std::string& key) const;
  // The item of the key; Empty for a missing key, which is not added.
  Variant item(const std::string& key) const;
  // Replaces the item of the key, adding the key when it is missing.
  void setItem(const std::string& key, Variant item);
  // Raises 32811 when the key is missing.
  void remove(const std::string& key);
  void removeAll();

  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  std::vector<std::string> keys() const;
  std::vector<Variant> items() const;

  // The host's members: the key converts to text (CStr); "keys" is an array from index 0.
  int32_t Count() override { return count(); }
  Variant Item(const Variant& key) override;
  Variant Keys() override;
  const Variant* lendItem(const std::string& key) override;

  // Walking while removing is safe: removing an entry invalidates only iterators to it.
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  // The key's hash, always used: with the library's own hash of a string, a table of up to 20
  // keys (every record) compares the key with each in turn instead, which costs several times
  // one hash and one comparison. Not noexcept, so that the table keeps each key's hash and a
  // lookup compares hashes before keys.
  struct KeyHash {
    size_t operator()(const std::string& key) const { return std::hash<std::string>{}(key); }
  };

  std::list<Entry> entries_;
  std::unordered_map<std::string, std::list<Entry>::iterator, KeyHash> index_;
};

}  // namespace marlowick
