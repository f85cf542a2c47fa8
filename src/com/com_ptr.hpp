#pragma once
// A counted reference to a COM interface: AddRef on copy, Release on destruction.
#include "com/windows_api.hpp"

#include <utility>

namespace marlowick::com {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a reference the caller already counted.
  static ComPtr attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  // Counts a new reference.
  static ComPtr share(T* p) {
    if (p) p->AddRef();
    return attach(p);
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() {
    if (p_) p_->Release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For functions that hand out a counted reference: releases what is held first.
  T** out() {
    *this = ComPtr();
    return &p_;
  }
  T* detach() { return std::exchange(p_, nullptr); }

  // The interface U of the object, empty when it has none; *hr, when given, gets what
  // QueryInterface answered (E_POINTER for an empty pointer).
  template <class U>
  ComPtr<U> query(HRESULT* hr = nullptr) const {
    ComPtr<U> r;
    const HRESULT answer =
        p_ ? p_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(r.out())) : E_POINTER;
    if (hr) *hr = answer;
    return r;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace marlowick::com
