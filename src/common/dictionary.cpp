#include "common/dictionary.hpp"

#include "common/convert.hpp"

namespace marlowick {

void Dictionary::add(const std::string& key, Variant item) {
  if (!tryAdd(key, std::move(item))) {
    throw AutomationError(err::DuplicateKey, std::string(standardErrorText(err::DuplicateKey)),
                          "key \"" + key + "\"");
  }
}

bool Dictionary::tryAdd(const std::string& key, Variant item) {
  auto [slot, added] = index_.try_emplace(key);
  if (!added) return false;
  try {
    entries_.emplace_back(key, std::move(item));
  } catch (...) {
    index_.erase(slot);
    throw;
  }
  slot->second = std::prev(entries_.end());
  return true;
}

bool Dictionary::exists(const std::string& key) const { return index_.count(key) != 0; }

Variant Dictionary::item(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? Variant() : it->second->second;
}

void Dictionary::setItem(const std::string& key, Variant item) {
  auto it = index_.find(key);
  if (it == index_.end()) {
    add(key, std::move(item));
  } else {
    it->second->second = std::move(item);
  }
}

void Dictionary::remove(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) throw AutomationError(err::ElementNotFound);
  entries_.erase(it->second);
  index_.erase(it);
}

void Dictionary::removeAll() {
  index_.clear();
  entries_.clear();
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

const Variant* Dictionary::lendItem(const std::string& key) {
  static const Variant kMissing;  // what "Item" gives for a missing key
  auto it = index_.find(key);
  return it == index_.end() ? &kMissing : &it->second->second;
}

Variant Dictionary::Keys() {
  Array keys;
  keys.items.reserve(entries_.size());
  for (const auto& e : entries_) keys.items.emplace_back(e.first);
  return Variant(std::move(keys));
}

}  // namespace marlowick
