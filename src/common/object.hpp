#pragma once
// Object: anything a Variant can hold by reference (dictionaries, collections, automation
// objects). Ref<T>: a counted reference that raises 91 when used while it holds nothing.
#include <memory>
#include <string>

#include "common/automation_error.hpp"

namespace marlowick {

class Object {
 public:
  virtual ~Object() = default;
  // The name Visual Basic's TypeName would give, e.g. "Dictionary", "Collection", "Task".
  virtual std::string typeName() const = 0;
  // What makes two references the same object (Visual Basic's Is). An object that stands for
  // another one, such as a COM object's wrapper, gives that object's identity.
  virtual const void* identity() const { return this; }
};

using ObjectPtr = std::shared_ptr<Object>;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(std::shared_ptr<T> p) : p_(std::move(p)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : p_(other.ptr()) {}

  T* operator->() const {
    if (!p_) throw AutomationError(err::ObjectNotSet);
    return p_.get();
  }
  T& operator*() const { return *operator->(); }

  bool isNothing() const { return !p_; }
  explicit operator bool() const { return static_cast<bool>(p_); }
  const std::shared_ptr<T>& ptr() const { return p_; }
  // Same object (Visual Basic's Is).
  template <class U>
  bool is(const Ref<U>& other) const {
    if (!p_ || !other.ptr()) return !p_ && !other.ptr();
    return p_->identity() == other.ptr()->identity();
  }

 private:
  std::shared_ptr<T> p_;
};

}  // namespace marlowick
