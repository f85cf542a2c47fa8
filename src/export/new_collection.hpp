#pragma once
// A new, empty collection: the result every export starts from and the shape of each relation.
#include <memory>

#include "common/collection.hpp"

namespace marlowick {

inline Ref<Collection> newCollection() { return Ref<Collection>(std::make_shared<Collection>()); }

}  // namespace marlowick
