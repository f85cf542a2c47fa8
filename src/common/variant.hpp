#pragma once
// Variant: the tagged value of the host interface and of the application's automation model.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/object.hpp"

namespace marlowick {

// An automation date: days since 1899-12-30, the fraction being the time of day.
struct Date {
  double serial = 0.0;
  friend bool operator==(const Date&, const Date&) = default;
};

struct Array;
using ArrayPtr = std::shared_ptr<const Array>;

class Variant {
 public:
  enum class Type { Empty, Integer, Long, Double, Date, String, Boolean, Object, Array };

  Variant() = default;
  Variant(int32_t v) : value_(v) {}  // Long
  Variant(double v) : value_(v) {}
  Variant(bool v) : value_(v) {}
  Variant(Date v) : value_(v) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(const char* v) : value_(std::string(v)) {}
  Variant(ObjectPtr v) : value_(std::move(v)) {}  // a null pointer is Nothing
  template <class T>
    requires std::is_base_of_v<Object, T>
  Variant(std::shared_ptr<T> v) : value_(ObjectPtr(std::move(v))) {}
  template <class T>
    requires std::is_base_of_v<Object, T>
  Variant(const Ref<T>& v) : value_(ObjectPtr(v.ptr())) {}
  Variant(Array v);
  Variant(ArrayPtr v) : value_(std::move(v)) {}

  static Variant integer(int16_t v) {
    Variant r;
    r.value_ = v;
    return r;
  }
  static Variant nothing() { return Variant(ObjectPtr()); }

  Type type() const { return static_cast<Type>(value_.index()); }
  bool isEmpty() const { return type() == Type::Empty; }
  bool isObject() const { return type() == Type::Object; }
  bool isNothing() const { return isObject() && !std::get<ObjectPtr>(value_); }
  bool isArray() const { return type() == Type::Array; }
  bool isString() const { return type() == Type::String; }

  // Raw access; each throws 13 (Type mismatch) when the variant holds another type.
  int16_t asInteger() const { return get<int16_t>(); }
  int32_t asLong() const { return get<int32_t>(); }
  double asDouble() const { return get<double>(); }
  Date asDate() const { return get<Date>(); }
  const std::string& asString() const { return get<std::string>(); }
  bool asBoolean() const { return get<bool>(); }
  const ObjectPtr& asObject() const { return get<ObjectPtr>(); }
  const Array& asArray() const;

  // The object as a T: Nothing gives a null Ref, a non-object or another class raises 13.
  template <class T>
  Ref<T> as() const {
    const ObjectPtr& o = asObject();
    if (!o) return Ref<T>();
    auto t = std::dynamic_pointer_cast<T>(o);
    if (!t) throw AutomationError(err::TypeMismatch);
    return Ref<T>(std::move(t));
  }

  // Same type and equal value; objects and arrays compare by identity.
  friend bool operator==(const Variant& a, const Variant& b) { return a.value_ == b.value_; }

 private:
  template <class T>
  const T& get() const {
    if (const T* p = std::get_if<T>(&value_)) return *p;
    throw AutomationError(err::TypeMismatch);
  }

  std::variant<std::monostate, int16_t, int32_t, double, Date, std::string, bool, ObjectPtr,
               ArrayPtr>
      value_;
};

// A Visual Basic array of variants: a lower bound and the items.
struct Array {
  int32_t lbound = 0;
  std::vector<Variant> items;

  // 64 bits: an empty array whose lower bound is the smallest Long has an upper bound below it.
  int64_t ubound() const { return int64_t{lbound} + static_cast<int64_t>(items.size()) - 1; }
  // The element at index; raises 9 outside lbound..ubound.
  const Variant& at(int64_t index) const;
};

// The type name Visual Basic's TypeName gives ("Empty", "Long", "String", "Nothing", ...).
std::string typeName(const Variant& v);

}  // namespace marlowick
