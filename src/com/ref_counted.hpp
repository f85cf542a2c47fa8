#pragma once
// The IUnknown of a COM object of the seam: counted references, the object deleting itself at
// the last Release, and QueryInterface for IUnknown and the interfaces a class offers. An object
// of several interfaces names them all: one AddRef and one Release serve every one of them.
#include "com/windows_api.hpp"

#include <initializer_list>

namespace marlowick::com {

template <class Interface, class... More>
class RefCounted : public Interface, public More... {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

  // The object as (the first) Interface for IUnknown and each IID offered (the interface and its
  // bases).
  HRESULT offer(REFIID iid, void** out, std::initializer_list<IID> offered) {
    if (!out) return E_POINTER;
    bool found = iid == IID_IUnknown;
    for (const IID& each : offered) found = found || iid == each;
    if (!found) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  LONG references_ = 1;
};

// An IDispatch-based object whose members are known by its own GetIDsOfNames, with no type
// information to give.
template <class Interface>
class WithoutTypeInfo : public RefCounted<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
  }
};

}  // namespace marlowick::com
