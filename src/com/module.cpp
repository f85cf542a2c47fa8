// The DLL's entry points: DllGetClassObject with the class factory of Integration, and
// DllCanUnloadNow, which answers S_OK exactly when no object and no lock of the server is alive.
#include "com/module.hpp"

#include <new>

#include "com/integration_object.hpp"

namespace marlowick::com {
namespace {

HMODULE gModule = nullptr;
LONG gObjects = 0;
LONG gLocks = 0;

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

void objectCreated() { InterlockedIncrement(&gObjects); }
void objectDestroyed() { InterlockedDecrement(&gObjects); }
void lockServer(bool lock) {
  if (lock) InterlockedIncrement(&gLocks);
  else InterlockedDecrement(&gLocks);
}
bool canUnload() { return gObjects == 0 && gLocks == 0; }

HMODULE moduleHandle() { return gModule; }

std::wstring modulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(gModule, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace marlowick::com

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    marlowick::com::gModule = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                               void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != __uuidof(Integration)) return CLASS_E_CLASSNOTAVAILABLE;
  return marlowick::com::gFactory.QueryInterface(iid, out);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return marlowick::com::canUnload() ? S_OK : S_FALSE;
}

}  // extern "C"
