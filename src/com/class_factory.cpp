// The DLL's class object for Integration, and DllCanUnloadNow, which answers S_OK exactly when
// no object and no lock of the server is alive.
#include "com/integration_object.hpp"
#include "com/module.hpp"

namespace marlowick::com {
namespace {

class IntegrationFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static: its references keep the server loaded like a lock does.
  ULONG STDMETHODCALLTYPE AddRef() override {
    lockServer(true);
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    lockServer(false);
    return 1;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return IntegrationObject::create(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lockServer(lock != FALSE);
    return S_OK;
  }
};

IntegrationFactory gFactory;

}  // namespace

IClassFactory& factory() { return gFactory; }

}  // namespace marlowick::com

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                               void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != __uuidof(Integration)) return CLASS_E_CLASSNOTAVAILABLE;
  return marlowick::com::factory().QueryInterface(iid, out);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return marlowick::com::canUnload() ? S_OK : S_FALSE;
}

}  // extern "C"
