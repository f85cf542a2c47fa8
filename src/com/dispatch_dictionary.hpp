#pragma once
// A dictionary the host sends, read where it lives: through its IDispatch by the names "Count",
// "Item" and "Keys", whatever class implements them (Scripting.Dictionary, a host's own class).
// Nothing is copied, so a record is read as the host holds it when a command reads it, and the
// object that goes back to the host is the host's own.
#include "com/windows_api.hpp"

#include <string>

#include "com/com_ptr.hpp"
#include "com/peer_object.hpp"
#include "common/host_values.hpp"
#include "common/object.hpp"

namespace marlowick::com {

class DispatchDictionary final : public Object, public HostDictionary, public DispatchBacked {
 public:
  explicit DispatchDictionary(ComPtr<IDispatch> dispatch);
  std::string typeName() const override { return "Dictionary"; }
  const void* identity() const override { return identity_; }
  IDispatch* dispatch() const override { return dispatch_.get(); }

  // Each raises what the host's member raised; "Keys" that gives no array is a type mismatch.
  int32_t Count() override;
  Variant Item(const Variant& key) override;
  Variant Keys() override;

 private:
  ComPtr<IDispatch> dispatch_;
  const void* identity_;
  DISPID item_;  // looked up once: every record field is an Item call
};

}  // namespace marlowick::com
