#pragma once
// The COM object of the class Integration: one component Integration object per COM object,
// reached through _Integration (the default interface), CADintegr2 and IDispatch. Every call,
// whichever way it comes, goes through the component's dispatch table (integration/dispatch.hpp)
// and its host boundary, so the three ways behave the same, an operation the table lacks fails
// the same way on all of them, and an operation added to the table is callable here with no
// change to this file.
#include "com/windows_api.hpp"

#include <initializer_list>
#include <memory>

#include "cadintegr.h"
#include "marlowick.h"

#include "com/com_ptr.hpp"
#include "com/ref_counted.hpp"
#include "common/variant.hpp"
#include "integration/integration.hpp"
#include "integration/operations.hpp"

namespace marlowick {
struct Member;
}

namespace marlowick::com {

// An argument from a vtable call: a plain value, or a VARIANT still to be read (which may fail,
// as a type mismatch of that argument).
struct Argument {
  Argument(Variant v) : value(std::move(v)) {}  // NOLINT: one per parameter type below
  Argument(const VARIANT& v) : variant(&v) {}   // NOLINT
  Variant value;
  const VARIANT* variant = nullptr;
};

class IntegrationObject final : public RefCounted<_Integration, CADintegr2, ISupportErrorInfo> {
 public:
  // Creates the object with its component Integration object (the creation steps run).
  static HRESULT create(REFIID iid, void** out);

  // IUnknown (AddRef and Release are RefCounted's)
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // IDispatch, shared by both interfaces: either interface's dispatch ids, any member name.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override;
  // ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

  // CADintegr2
  HRESULT STDMETHODCALLTYPE SetAttribute(BSTR objid, BSTR name, LONG Ttype, LONG attribKind,
                                         VARIANT value) override;
  HRESULT STDMETHODCALLTYPE GetAttribute(BSTR objid, BSTR name, LONG Ttype, LONG attribKind,
                                         VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE DeleteAttribute(BSTR objid, BSTR name, LONG attribKind) override;
  HRESULT STDMETHODCALLTYPE GetReferences(BSTR objid, LONG kind, LONG level,
                                          VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE GetFileName(BSTR objid, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE SetFileName(BSTR objid, BSTR name) override;
  HRESULT STDMETHODCALLTYPE GetReadOnly(BSTR objid, VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE SetReadOnly(BSTR fileName, VARIANT_BOOL flag) override;
  HRESULT STDMETHODCALLTYPE Open(BSTR fileName, LONG mode) override;
  HRESULT STDMETHODCALLTYPE Save(BSTR objid) override;
  HRESULT STDMETHODCALLTYPE SaveAs(BSTR objid, BSTR NewFileName) override;
  HRESULT STDMETHODCALLTYPE Close(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE SavePlotFile(BSTR objid, BSTR fileName, BSTR pkind, LONG Tfmt,
                                         LONG orient, double tscale) override;
  HRESULT STDMETHODCALLTYPE SaveImage(BSTR objid, BSTR fileName, LONG img, LONG sizex,
                                      LONG sizey) override;
  HRESULT STDMETHODCALLTYPE AssemblyComponent(BSTR name) override;
  HRESULT STDMETHODCALLTYPE GetErrorMessage(BSTR* result) override;
  HRESULT STDMETHODCALLTYPE GetCurrentID(BSTR* result) override;
  HRESULT STDMETHODCALLTYPE GetErrorNumber(LONG* result) override;
  HRESULT STDMETHODCALLTYPE Backup(BSTR target_dir) override;
  HRESULT STDMETHODCALLTYPE CloseWindow() override;
  HRESULT STDMETHODCALLTYPE GetGeneric(BSTR ID, LONG level, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE Execute(BSTR cmd, VARIANT arg, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE GetFileExtension(BSTR objid, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE GetValue(BSTR objid, BSTR name, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE SetValue(BSTR objid, BSTR name, VARIANT value) override;
  HRESULT STDMETHODCALLTYPE IsFileLoaded(BSTR fileName, VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE Replace(BSTR oldId, BSTR newId, BSTR options) override;

  // _Integration: the same operations under their method names, and the lifecycle steps.
  HRESULT STDMETHODCALLTYPE CADintegr2_AssemblyComponent(BSTR name) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_Backup(BSTR target_dir) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_Close(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_CloseWindow() override;
  HRESULT STDMETHODCALLTYPE CADintegr2_DeleteAttribute(BSTR objid, BSTR name,
                                                       LONG attribKind) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetAttribute(BSTR objid, BSTR name, LONG Ttype,
                                                    LONG attribKind, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetCurrentID(BSTR* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetErrorMessage(BSTR* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetErrorNumber(LONG* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetFileName(BSTR objid, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetGeneric(BSTR ID, LONG level, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetReadOnly(BSTR objid, VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetReferences(BSTR objid, LONG kind, LONG level,
                                                     VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_Open(BSTR fileName, LONG mode) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_Save(BSTR objid) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_SaveAs(BSTR objid, BSTR NewFileName) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_SaveImage(BSTR objid, BSTR fileName, LONG img, LONG sizex,
                                                 LONG sizey) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_SavePlotFile(BSTR objid, BSTR fileName, BSTR pkind,
                                                    LONG Tfmt, LONG orient, double tscale) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_SetAttribute(BSTR objid, BSTR name, LONG Ttype,
                                                    LONG attribKind, VARIANT value) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_SetFileName(BSTR objid, BSTR name) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_SetReadOnly(BSTR fileName, VARIANT_BOOL flag) override;
  HRESULT STDMETHODCALLTYPE Class_Initialize() override;
  HRESULT STDMETHODCALLTYPE CADintegr2_Execute(BSTR cmd, VARIANT arg, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetValue(BSTR objid, BSTR name, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_SetValue(BSTR objid, BSTR name, VARIANT value) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_IsFileLoaded(BSTR fileName, VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_GetFileExtension(BSTR objid, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE CADintegr2_Replace(BSTR oldId, BSTR newId, BSTR options) override;
  HRESULT STDMETHODCALLTYPE Class_Terminate() override;

 private:
  IntegrationObject();
  ~IntegrationObject() override;

  // A vtable call of the member with the arguments in order; the result, if any, goes to out
  // (BSTR*, LONG*, VARIANT_BOOL*, VARIANT* or nullptr).
  template <class Out>
  HRESULT call(const Member& member, Out* out, std::initializer_list<Argument> args);
  template <class Out>
  HRESULT call(Op op, Out* out, std::initializer_list<Argument> args);

  std::unique_ptr<Integration> integration_;
};

}  // namespace marlowick::com
