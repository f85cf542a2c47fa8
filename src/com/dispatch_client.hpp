#pragma once
// Late-bound calls on a peer's IDispatch (the application, a host dictionary, a new
// Scripting.Dictionary). A failed call throws AutomationError: the EXCEPINFO of an exception, or
// the HRESULT with the thread's IErrorInfo; an unknown member is 438.
#include "com/windows_api.hpp"

#include <optional>
#include <string>
#include <vector>

#include "com/com_ptr.hpp"
#include "common/automation_error.hpp"

namespace marlowick::com {

// Owns a VARIANT (VariantClear on destruction).
class OwnedVariant {
 public:
  OwnedVariant() { VariantInit(&v_); }
  OwnedVariant(const OwnedVariant& o);
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  ~OwnedVariant() { VariantClear(&v_); }
  VARIANT* get() { return &v_; }
  const VARIANT& operator*() const { return v_; }
  // Cleared, ready to be filled.
  VARIANT* out() {
    VariantClear(&v_);
    return &v_;
  }

 private:
  VARIANT v_;
};

// The dispatch id of a member name; 438 when the object has no such member.
DISPID dispIdOf(IDispatch* object, const wchar_t* name);
// Whether the object has a member of that name.
bool hasMember(IDispatch* object, const wchar_t* name);

// Calls a member with its arguments in order (the first is args[0]) and gives the result.
// flags: DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT. Arguments may be
// VT_BYREF (an argument passed by reference). Named arguments are given by their dispatch ids
// in `names`, one for each of the last arguments.
OwnedVariant invokeMember(IDispatch* object, DISPID member, WORD flags, std::vector<VARIANT>& args,
                          const std::vector<DISPID>& names = {});
// The same call with its failure given back instead of thrown (the peer's HRESULT is a value,
// not an exception): the error, or nothing with result filled.
std::optional<AutomationError> tryInvokeMember(IDispatch* object, DISPID member, WORD flags,
                                               std::vector<VARIANT>& args, OwnedVariant& result,
                                               const std::vector<DISPID>& names = {});
OwnedVariant invokeMember(IDispatch* object, const wchar_t* name, WORD flags,
                          std::vector<VARIANT>& args);

// A new object of a class named by its ProgID; 429 when it cannot be created.
ComPtr<IDispatch> createObject(const wchar_t* progId);

}  // namespace marlowick::com
