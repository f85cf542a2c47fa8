#pragma once
// The fields a task or resource row holds: the shown text of each by field id, sorted by id in
// one vector. A row holds a few fields (a few dozen at most), so a lookup is a binary search
// over one block of memory instead of a walk through separately allocated tree nodes, and a
// project of many rows makes one allocation per row instead of one per field.
//
// It offers what the rows' users take from an ordered map: lookup by id, iteration in id order
// with `[id, text]`, operator[], erase by id. Storing an id beyond the last one held (as a reader
// storing a row's fields in id order does) appends without searching.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace marlowick::sim {

class FieldMap {
 public:
  using value_type = std::pair<int32_t, std::string>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  void reserve(size_t n) { items_.reserve(n); }

  iterator find(int32_t id) { return found(begin(), end(), id); }
  const_iterator find(int32_t id) const { return found(begin(), end(), id); }
  bool contains(int32_t id) const { return find(id) != end(); }
  size_t count(int32_t id) const { return contains(id) ? 1 : 0; }

  // The text of the field, made empty first when the row does not hold it.
  std::string& operator[](int32_t id) {
    if (items_.empty() || items_.back().first < id) return items_.emplace_back(id, "").second;
    iterator it = lowerBound(begin(), end(), id);
    if (it == end() || it->first != id) it = items_.emplace(it, id, "");
    return it->second;
  }

  // The number of fields taken away: 0 or 1.
  size_t erase(int32_t id) {
    iterator it = find(id);
    if (it == end()) return 0;
    items_.erase(it);
    return 1;
  }

  friend bool operator==(const FieldMap&, const FieldMap&) = default;

 private:
  template <class It>
  static It lowerBound(It first, It last, int32_t id) {
    return std::lower_bound(first, last, id,
                            [](const value_type& item, int32_t key) { return item.first < key; });
  }
  template <class It>
  static It found(It first, It last, int32_t id) {
    It it = lowerBound(first, last, id);
    return it != last && it->first == id ? it : last;
  }

  std::vector<value_type> items_;  // ascending by id, each id once
};

}  // namespace marlowick::sim
