#pragma once
// The collections the component returns. The automation runtime's collection class belongs to
// the Visual Basic runtime, which is no system component (a machine need not have it), so the
// component brings its own class with the members a host reads and writes: Count, Item (from 1,
// also the default member: c(1)), Add (an item at the end) and _NewEnum (For Each). It holds
// the items as VARIANTs, so every read gives the same objects back.
#include "com/windows_api.hpp"

#include <vector>

#include "com/com_ptr.hpp"
#include "com/ref_counted.hpp"

namespace marlowick::com {

// QueryInterface with this IID gives the object itself (no reference counted): how the seam
// knows its own collections when a host hands one back.
// {8AE801A0-FD3C-49C2-9118-9B64336CBF0F}
inline constexpr IID kCollectionObjectIid = {
    0x8ae801a0, 0xfd3c, 0x49c2, {0x91, 0x18, 0x9b, 0x64, 0x33, 0x6c, 0xbf, 0x0f}};

class CollectionObject final : public WithoutTypeInfo<IDispatch> {
 public:
  static ComPtr<CollectionObject> create();
  // The object behind an IUnknown, when it is one of ours.
  static CollectionObject* of(IUnknown* object);

  // Appends a copy of the item (a reference is followed).
  void add(const VARIANT& item);
  const std::vector<VARIANT>& items() const { return items_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override;

 private:
  CollectionObject();
  ~CollectionObject() override;
  HRESULT item(DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argumentError);
  HRESULT enumerate(VARIANT* result);

  std::vector<VARIANT> items_;
};

}  // namespace marlowick::com
