#pragma once
// Objects of a peer (the host or the application) as the component holds them: backed by the
// peer's IDispatch, which is what goes back across the seam.
#include "com/windows_api.hpp"

#include <string>
#include <utility>

#include "com/com_ptr.hpp"
#include "common/object.hpp"

namespace marlowick::com {

class DispatchBacked {
 public:
  virtual ~DispatchBacked() = default;
  virtual IDispatch* dispatch() const = 0;
};

// The identity of a COM object: its IUnknown, the one pointer COM keeps the same for every
// interface and every reference to the object.
inline const void* identityOf(IDispatch* object) {
  IUnknown* unknown = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)))) {
    return object;
  }
  unknown->Release();  // the object stays alive through the reference its holder keeps
  return unknown;
}

// An object of the host that is neither a dictionary nor a collection.
class PeerObject final : public Object, public DispatchBacked {
 public:
  explicit PeerObject(ComPtr<IDispatch> dispatch)
      : dispatch_(std::move(dispatch)), identity_(identityOf(dispatch_.get())) {}
  std::string typeName() const override { return "Object"; }
  const void* identity() const override { return identity_; }
  IDispatch* dispatch() const override { return dispatch_.get(); }

 private:
  ComPtr<IDispatch> dispatch_;
  const void* identity_;
};

}  // namespace marlowick::com
