/*
 * Exposes one Integration object to COM hosts through two interfaces and through IDispatch. A
 * vtable call goes through call(), a late-bound one through Invoke; both check the argument count
 * against the member's row in the dispatch table, turn the arguments into Variants, run invoke
 * inside hostCall and convert the value back. Failures come out of hostCall as a CallOutcome,
 * which reportFailure turns into an HRESULT. The CADintegr2_ methods forward to the plain ones, so
 * both interfaces share one path.
 */
#include "com/integration_object.hpp"

#include <new>
#include <string>
#include <vector>

#include "com/failures.hpp"
#include "com/module.hpp"
#include "com/variants.hpp"
#include "com/wide_text.hpp"
#include "common/convert.hpp"
#include "integration/dispatch.hpp"
#include "integration/host_boundary.hpp"

namespace marlowick::com {
namespace {

Variant text(BSTR s) { return Variant(toUtf8(s)); }
Variant number(LONG n) { return Variant(static_cast<int32_t>(n)); }

// A VARIANT argument the seam cannot read fails like an argument the dispatch table cannot
// convert: a type mismatch at its position.
Variant readArgument(const VARIANT& v, const Member& member, size_t index) {
  try {
    return fromVariant(v);
  } catch (const AutomationError& e) {
    const auto position = static_cast<int32_t>(index + 1);
    throw DispatchError(DispatchError::Kind::BadArgument, err::TypeMismatch,
                        std::string(member.name) + ": argument " + std::to_string(position) + ": " +
                            e.description(),
                        position);
  }
}

// Out parameters start out empty, whatever the call ends with.
void clear(BSTR* out) { *out = nullptr; }
void clear(LONG* out) { *out = 0; }
void clear(VARIANT_BOOL* out) { *out = VARIANT_FALSE; }
// VariantInit rather than VariantClear: an out parameter may arrive uninitialised, and clearing it
// could free a garbage pointer.
void clear(VARIANT* out) { VariantInit(out); }

// The type of the out parameter picks the overload and with it the conversion. CStr, CLng and
// CBool can raise, so store is called inside hostCall. The BSTR passes to the caller, who frees
// it.
void store(const Variant& v, BSTR* out) { *out = allocBstr(CStr(v)); }
void store(const Variant& v, LONG* out) { *out = CLng(v); }
void store(const Variant& v, VARIANT_BOOL* out) { *out = CBool(v) ? VARIANT_TRUE : VARIANT_FALSE; }
void store(const Variant& v, VARIANT* out) { toVariant(v, out); }

// The creation and destruction steps are rows of the dispatch table, always there.
const Member& lifecycleMember(const char* name) { return *findMember(std::string_view(name)); }

}  // namespace

// The object is counted only once its Integration exists. If that construction throws, the
// destructor does not run, and objectCreated has not been called without its objectDestroyed.
IntegrationObject::IntegrationObject() : integration_(std::make_unique<Integration>()) {
  objectCreated();
}

IntegrationObject::~IntegrationObject() {
  // The destruction steps; a failing trace object has no caller left to tell.
  (void)hostCall([&] { integration_->release(); });
  // The Integration goes before the object is reported destroyed, so its own destructor still runs
  // while the object is counted.
  integration_.reset();
  objectDestroyed();
}

// Creates an object and hands out the requested interface. Construction runs inside hostCall, so a
// failure there comes back as an HRESULT with its IErrorInfo. *out is null on each failure after
// the pointer check.
HRESULT IntegrationObject::create(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  installPlatform();
  IntegrationObject* object = nullptr;
  const CallOutcome outcome = hostCall([&] { object = new IntegrationObject(); });
  if (!outcome.succeeded()) return reportFailure(outcome);
  const HRESULT hr = object->QueryInterface(iid, out);
  // Drops the reference held since construction. After a successful QueryInterface the caller's
  // reference remains; after a failed one this destroys the object.
  object->Release();
  return hr;
}

// --- IUnknown --------------------------------------------------------------------------------

HRESULT IntegrationObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // The class has several COM bases, each with its own IUnknown part. COM compares objects by
  // their IUnknown pointer, so that request must give the same base every time. IDispatch gets
  // _Integration too, the interface that GetTypeInfo describes.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(_Integration)) {
    *out = static_cast<_Integration*>(this);
  } else if (iid == __uuidof(CADintegr2)) {
    *out = static_cast<CADintegr2*>(this);
  } else if (iid == IID_ISupportErrorInfo) {
    *out = static_cast<ISupportErrorInfo*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// Names the two interfaces whose vtable methods leave an IErrorInfo when they fail. A client asks
// here before it trusts the thread's error object. The answer for other interfaces is S_FALSE,
// which is a success code, so it has to be compared with S_OK.
HRESULT IntegrationObject::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == __uuidof(_Integration) || iid == __uuidof(CADintegr2) ? S_OK : S_FALSE;
}

// --- IDispatch -------------------------------------------------------------------------------

HRESULT IntegrationObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT IntegrationObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  // Only index 0 exists, matching the count of 1 from GetTypeInfoCount.
  if (index != 0) return DISP_E_BADINDEX;
  ComPtr<ITypeLib> library;
  // The type library is read from the module's own file. REGKIND_NONE keeps the load from writing
  // to the registry, so asking for type information needs no rights there and changes nothing on
  // the machine.
  const HRESULT hr = LoadTypeLibEx(modulePath().c_str(), REGKIND_NONE, library.out());
  if (FAILED(hr)) return hr;
  return library->GetTypeInfoOfGuid(__uuidof(_Integration), info);
}

// A name with the "CADintegr2_" prefix, and the lifecycle steps, are members of _Integration
// and get its ids; the plain operation names get the ids of CADintegr2. Invoke takes both.
HRESULT IntegrationObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // Set first, so that the caller finds DISPID_UNKNOWN in each place that is not resolved.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const std::string name = names[0] ? toUtf8(names[0], wcslen(names[0])) : std::string();
  const Member* member = findMember(std::string_view(name));
  if (!member) return DISP_E_UNKNOWNNAME;
  // findMember takes the prefixed spelling as well, and the length tells which one was asked for:
  // for the row "Save", a name of 4 characters is plain, while "CADintegr2_Save" has 15 and gets
  // the _Integration id. A row without an op always gets the _Integration id.
  const bool plain = member->op && name.size() == member->name.size();
  ids[0] = plain ? member->interfaceDispId : member->defaultDispId;
  // Further names would be parameter names. The member's id in ids[0] is still filled in then, as
  // IDispatch callers expect with this code.
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // no named arguments
}

// The late-bound path. Calls that can be refused from flags, named arguments or id return their
// code at once; the rest runs inside hostCall, and its failure is reported through EXCEPINFO and
// argumentError instead of IErrorInfo.
HRESULT IntegrationObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (!params) return E_INVALIDARG;
  // Property reads are let in beside method calls because script hosts often set both flags for a
  // call whose value is used. A property put alone is refused.
  if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
  if (params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
  // Emptied before the call, so a member without a result, or a failed call, leaves VT_EMPTY. The
  // pointer may be null when the caller wants no value.
  if (result) VariantInit(result);
  const Member* member = findMemberByDispId(static_cast<int32_t>(id));
  if (!member) return DISP_E_MEMBERNOTFOUND;
  const UINT count = params->cArgs;
  const CallOutcome outcome = hostCall([&] {
    // Comes before any argument is read, so a wrong count is reported as such and not as a bad
    // argument.
    checkArgumentCount(*member, count);
    std::vector<Variant> args;
    args.reserve(count);
    for (UINT i = 0; i < count; ++i) {
      // rgvarg holds the arguments last first: with 3 of them, i = 0 reads rgvarg[2], the first
      // one written. readArgument gets i, so positions are in call order; reportFailure turns
      // position 1 back into index 3 - 1 = 2.
      args.push_back(readArgument(params->rgvarg[count - 1 - i], *member, i));
    }
    const Variant value = invoke(*integration_, *member, args);
    if (result && member->hasResult) toVariant(value, result);
  });
  if (outcome.succeeded()) return S_OK;
  return reportFailure(outcome, count, exception, argumentError);
}

// --- vtable calls ----------------------------------------------------------------------------

template <class Out>
HRESULT IntegrationObject::call(const Member& member, Out* out,
                                std::initializer_list<Argument> args) {
  // Out is nullptr_t for members that return nothing. The test must be made at compile time, since
  // clear and store have no overload for that type.
  if constexpr (!std::is_same_v<Out, std::nullptr_t>) {
    if (!out) return E_POINTER;
    // Done before hostCall, so the caller's variable holds an empty value if the call fails at any
    // step.
    clear(out);
  }
  const CallOutcome outcome = hostCall([&] {
    checkArgumentCount(member, args.size());
    std::vector<Variant> values;
    values.reserve(args.size());
    for (const Argument& a : args) {
      // An Argument holds either a ready value or a pointer to the caller's VARIANT. The VARIANT
      // is read only here, inside hostCall, so one that cannot be read becomes a reported failure.
      // values.size() is the index of the argument being read, because the earlier ones are
      // already in the list.
      values.push_back(a.variant ? readArgument(*a.variant, member, values.size()) : a.value);
    }
    const Variant value = invoke(*integration_, member, values);
    // Still inside hostCall: a value that does not convert to the out type fails the call like an
    // error of the member itself.
    if constexpr (!std::is_same_v<Out, std::nullptr_t>) store(value, out);
  });
  // No argument index can be passed back through a vtable, so this overload of reportFailure puts
  // the text into the thread's IErrorInfo.
  return outcome.succeeded() ? S_OK : reportFailure(outcome);
}

template <class Out>
HRESULT IntegrationObject::call(Op op, Out* out, std::initializer_list<Argument> args) {
  return call(findMember(op), out, args);
}

namespace {
// A typed null pointer, so that Out is deduced as nullptr_t; a bare nullptr would not match Out*.
constexpr std::nullptr_t* kNoResult = nullptr;
}

// The operations below all have this shape: the arguments in the order of the dispatch table row,
// converted by type, with a VARIANT passed on unread. If value cannot be read here, four values
// precede it and the error names argument 5.
HRESULT IntegrationObject::SetAttribute(BSTR objid, BSTR name, LONG Ttype, LONG attribKind,
                                        VARIANT value) {
  return call(Op::SetAttribute, kNoResult,
              {text(objid), text(name), number(Ttype), number(attribKind), value});
}
HRESULT IntegrationObject::GetAttribute(BSTR objid, BSTR name, LONG Ttype, LONG attribKind,
                                        VARIANT* result) {
  return call(Op::GetAttribute, result,
              {text(objid), text(name), number(Ttype), number(attribKind)});
}
HRESULT IntegrationObject::DeleteAttribute(BSTR objid, BSTR name, LONG attribKind) {
  return call(Op::DeleteAttribute, kNoResult, {text(objid), text(name), number(attribKind)});
}
HRESULT IntegrationObject::GetReferences(BSTR objid, LONG kind, LONG level, VARIANT* result) {
  return call(Op::GetReferences, result, {text(objid), number(kind), number(level)});
}
HRESULT IntegrationObject::GetFileName(BSTR objid, BSTR* result) {
  return call(Op::GetFileName, result, {text(objid)});
}
HRESULT IntegrationObject::SetFileName(BSTR objid, BSTR name) {
  return call(Op::SetFileName, kNoResult, {text(objid), text(name)});
}
HRESULT IntegrationObject::GetReadOnly(BSTR objid, VARIANT_BOOL* result) {
  return call(Op::GetReadOnly, result, {text(objid)});
}
HRESULT IntegrationObject::SetReadOnly(BSTR fileName, VARIANT_BOOL flag) {
  // VARIANT_BOOL is a 16-bit integer whose true is -1, so it is converted to a truth value and not
  // passed on as a number.
  return call(Op::SetReadOnly, kNoResult, {text(fileName), fromVariantBool(flag)});
}
HRESULT IntegrationObject::Open(BSTR fileName, LONG mode) {
  return call(Op::Open, kNoResult, {text(fileName), number(mode)});
}
HRESULT IntegrationObject::Save(BSTR objid) { return call(Op::Save, kNoResult, {text(objid)}); }
HRESULT IntegrationObject::SaveAs(BSTR objid, BSTR NewFileName) {
  return call(Op::SaveAs, kNoResult, {text(objid), text(NewFileName)});
}
HRESULT IntegrationObject::Close(BSTR fileName) {
  return call(Op::Close, kNoResult, {text(fileName)});
}
HRESULT IntegrationObject::SavePlotFile(BSTR objid, BSTR fileName, BSTR pkind, LONG Tfmt,
                                        LONG orient, double tscale) {
  return call(
      Op::SavePlotFile, kNoResult,
      {text(objid), text(fileName), text(pkind), number(Tfmt), number(orient), Variant(tscale)});
}
HRESULT IntegrationObject::SaveImage(BSTR objid, BSTR fileName, LONG img, LONG sizex, LONG sizey) {
  return call(Op::SaveImage, kNoResult,
              {text(objid), text(fileName), number(img), number(sizex), number(sizey)});
}
HRESULT IntegrationObject::AssemblyComponent(BSTR name) {
  return call(Op::AssemblyComponent, kNoResult, {text(name)});
}
HRESULT IntegrationObject::GetErrorMessage(BSTR* result) {
  // An empty list still goes through the count check, so the table row must declare no required
  // arguments.
  return call(Op::GetErrorMessage, result, {});
}
HRESULT IntegrationObject::GetCurrentID(BSTR* result) { return call(Op::GetCurrentID, result, {}); }
HRESULT IntegrationObject::GetErrorNumber(LONG* result) {
  return call(Op::GetErrorNumber, result, {});
}
HRESULT IntegrationObject::Backup(BSTR target_dir) {
  return call(Op::Backup, kNoResult, {text(target_dir)});
}
HRESULT IntegrationObject::CloseWindow() { return call(Op::CloseWindow, kNoResult, {}); }
HRESULT IntegrationObject::GetGeneric(BSTR ID, LONG level, BSTR* result) {
  return call(Op::GetGeneric, result, {text(ID), number(level)});
}
HRESULT IntegrationObject::Execute(BSTR cmd, VARIANT arg, VARIANT* result) {
  // arg goes in as a VARIANT, so whatever the host sends is converted by readArgument, and one it
  // cannot read is reported as argument 2.
  return call(Op::Execute, result, {text(cmd), arg});
}
HRESULT IntegrationObject::GetFileExtension(BSTR objid, BSTR* result) {
  return call(Op::GetFileExtension, result, {text(objid)});
}
HRESULT IntegrationObject::GetValue(BSTR objid, BSTR name, VARIANT* result) {
  return call(Op::GetValue, result, {text(objid), text(name)});
}
HRESULT IntegrationObject::SetValue(BSTR objid, BSTR name, VARIANT value) {
  return call(Op::SetValue, kNoResult, {text(objid), text(name), value});
}
HRESULT IntegrationObject::IsFileLoaded(BSTR fileName, VARIANT_BOOL* result) {
  return call(Op::IsFileLoaded, result, {text(fileName)});
}
HRESULT IntegrationObject::Replace(BSTR oldId, BSTR newId, BSTR options) {
  return call(Op::Replace, kNoResult, {text(oldId), text(newId), text(options)});
}

// --- _Integration ----------------------------------------------------------------------------

HRESULT IntegrationObject::CADintegr2_AssemblyComponent(BSTR name) {
  // Each CADintegr2_ method only forwards, in the same argument order, so a change to an operation
  // belongs in the plain method. Error texts carry the name from the table row on either
  // interface.
  return AssemblyComponent(name);
}
HRESULT IntegrationObject::CADintegr2_Backup(BSTR target_dir) { return Backup(target_dir); }
HRESULT IntegrationObject::CADintegr2_Close(BSTR fileName) { return Close(fileName); }
HRESULT IntegrationObject::CADintegr2_CloseWindow() { return CloseWindow(); }
HRESULT IntegrationObject::CADintegr2_DeleteAttribute(BSTR objid, BSTR name, LONG attribKind) {
  return DeleteAttribute(objid, name, attribKind);
}
HRESULT IntegrationObject::CADintegr2_GetAttribute(BSTR objid, BSTR name, LONG Ttype,
                                                   LONG attribKind, VARIANT* result) {
  return GetAttribute(objid, name, Ttype, attribKind, result);
}
HRESULT IntegrationObject::CADintegr2_GetCurrentID(BSTR* result) { return GetCurrentID(result); }
HRESULT IntegrationObject::CADintegr2_GetErrorMessage(BSTR* result) {
  return GetErrorMessage(result);
}
HRESULT IntegrationObject::CADintegr2_GetErrorNumber(LONG* result) {
  return GetErrorNumber(result);
}
HRESULT IntegrationObject::CADintegr2_GetFileName(BSTR objid, BSTR* result) {
  return GetFileName(objid, result);
}
HRESULT IntegrationObject::CADintegr2_GetGeneric(BSTR ID, LONG level, BSTR* result) {
  return GetGeneric(ID, level, result);
}
HRESULT IntegrationObject::CADintegr2_GetReadOnly(BSTR objid, VARIANT_BOOL* result) {
  return GetReadOnly(objid, result);
}
HRESULT IntegrationObject::CADintegr2_GetReferences(BSTR objid, LONG kind, LONG level,
                                                    VARIANT* result) {
  return GetReferences(objid, kind, level, result);
}
HRESULT IntegrationObject::CADintegr2_Open(BSTR fileName, LONG mode) {
  return Open(fileName, mode);
}
HRESULT IntegrationObject::CADintegr2_Save(BSTR objid) { return Save(objid); }
HRESULT IntegrationObject::CADintegr2_SaveAs(BSTR objid, BSTR NewFileName) {
  return SaveAs(objid, NewFileName);
}
HRESULT IntegrationObject::CADintegr2_SaveImage(BSTR objid, BSTR fileName, LONG img, LONG sizex,
                                                LONG sizey) {
  return SaveImage(objid, fileName, img, sizex, sizey);
}
HRESULT IntegrationObject::CADintegr2_SavePlotFile(BSTR objid, BSTR fileName, BSTR pkind, LONG Tfmt,
                                                   LONG orient, double tscale) {
  return SavePlotFile(objid, fileName, pkind, Tfmt, orient, tscale);
}
HRESULT IntegrationObject::CADintegr2_SetAttribute(BSTR objid, BSTR name, LONG Ttype,
                                                   LONG attribKind, VARIANT value) {
  return SetAttribute(objid, name, Ttype, attribKind, value);
}
HRESULT IntegrationObject::CADintegr2_SetFileName(BSTR objid, BSTR name) {
  return SetFileName(objid, name);
}
HRESULT IntegrationObject::CADintegr2_SetReadOnly(BSTR fileName, VARIANT_BOOL flag) {
  return SetReadOnly(fileName, flag);
}
HRESULT IntegrationObject::Class_Initialize() {
  // The lifecycle steps are looked up by name. lifecycleMember dereferences the result without a
  // test, so the name here must match a row of the table.
  return call(lifecycleMember("Class_Initialize"), kNoResult, {});
}
HRESULT IntegrationObject::CADintegr2_Execute(BSTR cmd, VARIANT arg, VARIANT* result) {
  return Execute(cmd, arg, result);
}
HRESULT IntegrationObject::CADintegr2_GetValue(BSTR objid, BSTR name, VARIANT* result) {
  return GetValue(objid, name, result);
}
HRESULT IntegrationObject::CADintegr2_SetValue(BSTR objid, BSTR name, VARIANT value) {
  return SetValue(objid, name, value);
}
HRESULT IntegrationObject::CADintegr2_IsFileLoaded(BSTR fileName, VARIANT_BOOL* result) {
  return IsFileLoaded(fileName, result);
}
HRESULT IntegrationObject::CADintegr2_GetFileExtension(BSTR objid, BSTR* result) {
  return GetFileExtension(objid, result);
}
HRESULT IntegrationObject::CADintegr2_Replace(BSTR oldId, BSTR newId, BSTR options) {
  return Replace(oldId, newId, options);
}
// A host may call this like any other member. It runs the table row but does not end the object:
// integration_ stays until the destructor, which runs release() whether or not this was called.
HRESULT IntegrationObject::Class_Terminate() {
  return call(lifecycleMember("Class_Terminate"), kNoResult, {});
}

}  // namespace marlowick::com
