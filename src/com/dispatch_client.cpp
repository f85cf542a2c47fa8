/*
 * Makes late-bound calls on a peer's IDispatch and turns its answers into owned results or
 * AutomationError. A name is first resolved to a dispatch id, then tryInvokeMember puts the
 * arguments into COM's order, calls Invoke and sorts the HRESULT into an error or nothing. The
 * throwing invokeMember overloads are thin layers over it, so the error mapping is in one place.
 * Arguments stay the caller's to clear; the result belongs to an OwnedVariant.
 */
#include "com/dispatch_client.hpp"

#include <dispex.h>

#include "com/failures.hpp"
#include "com/wide_text.hpp"

namespace marlowick::com {

OwnedVariant::OwnedVariant(const OwnedVariant& o) {
  // VariantCopy clears its destination first, so v_ must be a valid empty VARIANT by then.
  VariantInit(&v_);
  check(VariantCopy(&v_, source(o.v_)));
}

namespace {

// The id of a name. Objects of a script engine may answer names through IDispatchEx alone (a
// VBScript class under Wine says E_NOTIMPL to GetIDsOfNames), so that is asked next.
HRESULT idOfName(IDispatch* object, const wchar_t* name, DISPID& id) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (hr != E_NOTIMPL) return hr;
  ComPtr<IDispatchEx> ex = ComPtr<IDispatch>::share(object).query<IDispatchEx>();
  if (!ex) return hr;
  // GetDispID takes a BSTR, not a plain wide string, so the name is copied; the copy is freed
  // whether or not the name is found.
  BSTR text = SysAllocString(name);
  if (!text) return E_OUTOFMEMORY;
  const HRESULT found = ex->GetDispID(text, fdexNameCaseInsensitive, &id);
  SysFreeString(text);
  return found;
}

}  // namespace

DISPID dispIdOf(IDispatch* object, const wchar_t* name) {
  if (!object) throw AutomationError(err::ObjectNotSet);
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = idOfName(object, name, id);
  if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND) {
    throw AutomationError(err::NotSupported);
  }
  check(hr);
  return id;
}

// Any failure of the lookup counts as "no such member", not just an unknown name, and a null
// object has none.
bool hasMember(IDispatch* object, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  return object && SUCCEEDED(idOfName(object, name, id));
}

std::optional<AutomationError> tryInvokeMember(IDispatch* object, DISPID member, WORD flags,
                                               std::vector<VARIANT>& args, OwnedVariant& result,
                                               const std::vector<DISPID>& names) {
  if (!object) return AutomationError(err::ObjectNotSet);
  // rgvarg holds the arguments last first, and the named ones come first there.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // Reversed in step with the arguments so that the pairs still match: args {a, b, c} with names
  // {10, 11} give rgvarg {c, b, a} and ids {11, 10}, so b keeps 10 and c keeps 11.
  std::vector<DISPID> named(names.rbegin(), names.rend());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), named.data(), static_cast<UINT>(reversed.size()),
                    static_cast<UINT>(named.size())};
  // A put must name its new value DISPID_PROPERTYPUT. The value is the last of args, so after the
  // reversal it is rgvarg[0], where the one named id applies. Ids passed in names are not used for
  // a put.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception{};
  UINT argumentError = 0;
  const HRESULT hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                    (flags & DISPATCH_PROPERTYPUT) ? nullptr : result.out(),
                                    &exception, &argumentError);
  if (hr == DISP_E_EXCEPTION) {
    // A peer may put off filling the structure until asked, so this must run before any field is
    // read.
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    // A peer fills either scode or wCode. A wCode of 13 becomes 0x800A000D, which errorNumberOf
    // turns back into 13.
    const HRESULT code = exception.scode
                             ? exception.scode
                             : MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, exception.wCode);
    std::string text = toUtf8(exception.bstrDescription);
    // The caller of Invoke owns these three strings; the description has been copied to text
    // before it is freed.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    if (text.empty()) return failureOf(code);
    return AutomationError(errorNumberOf(code), std::move(text));
  }
  if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME) {
    return AutomationError(err::NotSupported);
  }
  if (hr == DISP_E_TYPEMISMATCH) return AutomationError(err::TypeMismatch);
  if (hr == DISP_E_BADPARAMCOUNT) return AutomationError(err::WrongArgumentCount);
  if (FAILED(hr)) return failureOf(hr);
  return std::nullopt;
}

OwnedVariant invokeMember(IDispatch* object, DISPID member, WORD flags, std::vector<VARIANT>& args,
                          const std::vector<DISPID>& names) {
  OwnedVariant result;
  if (std::optional<AutomationError> failure =
          tryInvokeMember(object, member, flags, args, result, names)) {
    throw std::move(*failure);
  }
  return result;
}

OwnedVariant invokeMember(IDispatch* object, const wchar_t* name, WORD flags,
                          std::vector<VARIANT>& args) {
  return invokeMember(object, dispIdOf(object, name), flags, args);
}

ComPtr<IDispatch> createObject(const wchar_t* progId) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) throw AutomationError(err::CannotCreateObject);
  ComPtr<IDispatch> object;
  const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                      IID_IDispatch, reinterpret_cast<void**>(object.out()));
  if (FAILED(hr) || !object) throw AutomationError(err::CannotCreateObject);
  return object;
}

}  // namespace marlowick::com
