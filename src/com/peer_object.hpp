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

// An object of the host that is neither a dictionary nor a collection.
class PeerObject final : public Object, public DispatchBacked {
 public:
  explicit PeerObject(ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}
  std::string typeName() const override { return "Object"; }
  IDispatch* dispatch() const override { return dispatch_.get(); }

 private:
  ComPtr<IDispatch> dispatch_;
};

}  // namespace marlowick::com
