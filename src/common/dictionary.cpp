/*
 * Keeps entries in a linked list for their order and a hash table of slots holding iterators into
 * that list for lookup. List iterators survive growth of the table, removal of other entries and a
 * move of the whole list, so slots can be copied freely while the entries stay put. Reads and
 * replacements go through entryOf, which tries the hint before hashing; adding and removing probe
 * the table directly, and both must keep list, table and hint in step.
 */
#include "common/dictionary.hpp"

#include <algorithm>

#include "common/convert.hpp"

namespace marlowick {

namespace {

size_t hashOf(const std::string& key) { return std::hash<std::string>{}(key); }

}  // namespace

Dictionary::Dictionary(Dictionary&& other) noexcept
    : entries_(std::move(other.entries_)), slots_(std::move(other.slots_)) {
  // The moved iterators now name entries of this list, so the source must drop its own hint, which
  // may still point at one of them.
  other.removeAll();
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
  if (this == &other) return *this;
  entries_ = std::move(other.entries_);
  slots_ = std::move(other.slots_);
  // The old hint named an entry of the list just replaced.
  hint_ = entries_.end();
  other.removeAll();
  return *this;
}

void Dictionary::add(const std::string& key, Variant item) {
  if (!tryAdd(key, std::move(item))) {
    throw AutomationError(err::DuplicateKey, std::string(standardErrorText(err::DuplicateKey)),
                          "key \"" + key + "\"");
  }
}

// Stops at the first unused slot, which exists because growIfFull leaves at least a quarter free.
// Comparing the stored hash first avoids most string comparisons.
size_t Dictionary::find(const std::string& key, size_t hash) const {
  if (slots_.empty()) return kNone;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask; slots_[i].used; i = (i + 1) & mask) {
    if (slots_[i].hash == hash && slots_[i].entry->first == key) return i;
  }
  return kNone;
}

Dictionary::Entry* Dictionary::entryOf(const std::string& key) const {
  if (hint_ != entries_.end() && hint_->first == key) {
    Entry& found = *hint_;
    // Reading a, b, c in order hashes only a; each hit moves the hint to the next entry. A failed
    // lookup leaves it where it was.
    ++hint_;
    return &found;
  }
  const size_t slot = find(key, hashOf(key));
  if (slot == kNone) return nullptr;
  hint_ = std::next(slots_[slot].entry);
  return &*slots_[slot].entry;
}

size_t Dictionary::freeSlot(size_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].used) i = (i + 1) & mask;
  return i;
}

void Dictionary::growIfFull() {
  // Counts the entry about to be added: with 16 slots the 12th fits (48 <= 48), the 13th (52 > 48)
  // doubles the table to 32. An empty table starts at 16.
  if ((entries_.size() + 1) * 4 <= slots_.size() * 3) return;
  std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2));
  old.swap(slots_);
  for (const Slot& s : old) {
    if (s.used) slots_[freeSlot(s.hash)] = s;
  }
}

// Backward-shift removal: each slot after the removed one that its probe could have reached
// from an earlier start moves back into the gap, so every key stays reachable from its start.
void Dictionary::erase(size_t slot) {
  const size_t mask = slots_.size() - 1;
  for (size_t next = (slot + 1) & mask; slots_[next].used; next = (next + 1) & mask) {
    const size_t home = slots_[next].hash & mask;
    // The two cases allow for wrap-around. With 16 slots, a gap at 15 and next at 0, a key with
    // home 15 moves back, while one with home 0 stays, since its probe never passes 15.
    const bool reachesGap =
        slot <= next ? (home <= slot || home > next) : (home <= slot && home > next);
    if (reachesGap) {
      slots_[slot] = slots_[next];
      slot = next;
    }
  }
  slots_[slot] = Slot{};
}

bool Dictionary::tryAdd(const std::string& key, Variant item) {
  const size_t hash = hashOf(key);
  if (find(key, hash) != kNone) return false;
  // Growth must precede freeSlot, because it changes the mask and so every slot position.
  growIfFull();
  const size_t slot = freeSlot(hash);
  entries_.emplace_back(key, std::move(item));
  slots_[slot] = Slot{std::prev(entries_.end()), hash, true};
  return true;
}

bool Dictionary::exists(const std::string& key) const { return entryOf(key) != nullptr; }

Variant Dictionary::item(const std::string& key) const {
  const Entry* entry = entryOf(key);
  return entry ? entry->second : Variant();
}

void Dictionary::setItem(const std::string& key, Variant item) {
  if (Entry* entry = entryOf(key)) {
    entry->second = std::move(item);
  } else {
    add(key, std::move(item));
  }
}

void Dictionary::remove(const std::string& key) {
  const size_t slot = find(key, hashOf(key));
  if (slot == kNone) throw AutomationError(err::ElementNotFound);
  // Step the hint off the entry before the list destroys it; the slot is cleared last because it
  // supplies the iterator to erase.
  if (hint_ == slots_[slot].entry) ++hint_;
  entries_.erase(slots_[slot].entry);
  erase(slot);
}

void Dictionary::removeAll() {
  slots_.clear();
  entries_.clear();
  hint_ = entries_.end();
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> result;
  result.reserve(entries_.size());
  for (const auto& e : entries_) result.push_back(e.first);
  return result;
}

std::vector<Variant> Dictionary::items() const {
  std::vector<Variant> result;
  result.reserve(entries_.size());
  for (const auto& e : entries_) result.push_back(e.second);
  return result;
}

Variant Dictionary::Item(const Variant& key) {
  return key.type() == Variant::Type::String ? item(key.asString()) : item(CStr(key));
}

// A missing key gives a shared Empty instead of null, since null would mean that the dictionary
// does not lend items.
const Variant* Dictionary::lendItem(const std::string& key) {
  static const Variant kMissing;  // what "Item" gives for a missing key
  const Entry* entry = entryOf(key);
  return entry ? &entry->second : &kMissing;
}

Variant Dictionary::Keys() {
  Array keys;
  keys.items.reserve(entries_.size());
  for (const auto& e : entries_) keys.items.emplace_back(e.first);
  return Variant(std::move(keys));
}

}  // namespace marlowick
