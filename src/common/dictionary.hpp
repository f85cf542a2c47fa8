#pragma once
// Dictionary: the scripting runtime's dictionary. String keys compared exactly, entries in
// insertion order (kept across removals), O(1) add, lookup and remove. It answers the host's
// dictionary members too, so the records we hand out can come back as command values. Like the
// runtime's, it belongs to one thread at a time: even a lookup moves its hint.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "common/host_values.hpp"
#include "common/variant.hpp"

namespace marlowick {

class Dictionary : public Object, public HostDictionary {
 public:
  using Entry = std::pair<const std::string, Variant>;
  using const_iterator = std::list<Entry>::const_iterator;

  Dictionary() = default;
  // The index and the hint name entries of this dictionary's own list: a copy would name the
  // other's, so there is none; a move takes the entries over and starts without a hint.
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  Dictionary(Dictionary&& other) noexcept;
  Dictionary& operator=(Dictionary&& other) noexcept;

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
  using Position = std::list<Entry>::iterator;
  // The index: open addressing over a power-of-two table, each used slot holding its key's hash
  // and entry, probed in turn from the slot the hash names. A lookup reads one slot and the entry
  // it names, where a table of nodes reads a bucket, a node and then the entry; a record of a
  // dozen keys has its whole index in one allocation. Removing shifts the slots after it back,
  // so no slot is ever left as a tombstone.
  struct Slot {
    Position entry;
    size_t hash = 0;
    bool used = false;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The slot of the key, or kNone.
  size_t find(const std::string& key, size_t hash) const;
  // The entry of the key, or null. The hint first: keys read in the order they were added, as a
  // host reads a record's columns and a list's records, are each found by one comparison.
  Entry* entryOf(const std::string& key) const;
  // The free slot a new key of this hash goes to (the table has room).
  size_t freeSlot(size_t hash) const;
  void growIfFull();
  void erase(size_t slot);

  std::list<Entry> entries_;
  std::vector<Slot> slots_;  // empty, or a power of two, at most three quarters used
  // The entry after the last one found, or the end: a guess at the next key asked for.
  mutable Position hint_ = entries_.end();
};

}  // namespace marlowick
