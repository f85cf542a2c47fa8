/*
 * Implements the Variant members that need Array to be a complete type, along with checked element
 * access and type naming.
 */
#include "common/variant.hpp"

namespace marlowick {

// The array moves into a shared const object, so copies of this Variant share it instead of
// copying items.
Variant::Variant(Array v) : value_(std::make_shared<const Array>(std::move(v))) {}

const Array& Variant::asArray() const { return *get<ArrayPtr>(); }

const Variant& Array::at(int64_t index) const {
  if (index < lbound || index > ubound()) throw AutomationError(err::SubscriptOutOfRange);
  // With lbound 1, index 3 reads items[2].
  return items[static_cast<size_t>(index - lbound)];
}

std::string typeName(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Empty:
      return "Empty";
    case Variant::Type::Integer:
      return "Integer";
    case Variant::Type::Long:
      return "Long";
    case Variant::Type::Double:
      return "Double";
    case Variant::Type::Date:
      return "Date";
    case Variant::Type::String:
      return "String";
    case Variant::Type::Boolean:
      return "Boolean";
    case Variant::Type::Object:
      // Nothing is tested first because its pointer is null and cannot be asked for a name.
      return v.isNothing() ? "Nothing" : v.asObject()->typeName();
    case Variant::Type::Array:
      return "Variant()";
  }
  return "Unknown";
}

}  // namespace marlowick
