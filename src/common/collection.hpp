#pragma once
// Collection: the automation runtime's collection object. Read by position from 1; the
// component only appends.
#include <cstdint>
#include <vector>

#include "common/variant.hpp"

namespace marlowick {

class Collection : public Object {
 public:
  std::string typeName() const override { return "Collection"; }

  void add(Variant item) { items_.push_back(std::move(item)); }
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  // The item at a position from 1; raises 9 outside 1..count.
  const Variant& item(int64_t position) const {
    if (position < 1 || position > count()) throw AutomationError(err::SubscriptOutOfRange);
    return items_[static_cast<size_t>(position - 1)];
  }
  const std::vector<Variant>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Variant> items_;
};

}  // namespace marlowick
