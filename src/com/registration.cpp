// Self-registration, machine-wide (DllRegisterServer, under HKLM\Software\Classes) or for the
// current user (DllInstall with "user", under HKCU\Software\Classes, which needs no
// administrator rights). The type library holds no ProgID or threading model, so every key is
// written here, the type library's too, as the system's type library registration writes them.
// Only Marlowick's own keys are written and removed, never the host's library.
//
//   CLSID\{Integration}                       "Marlowick.Integration"
//     InprocServer32                          the DLL's path; ThreadingModel "Apartment"
//     ProgID, TypeLib, Version                "Marlowick.Integration", {Marlowick}, "1.0"
//   Marlowick.Integration                     "Marlowick.Integration"
//     CLSID                                   {Integration}
//   TypeLib\{Marlowick}\1.0                   "Marlowick"; FLAGS "0", HELPDIR the DLL's folder
//     0\win32 or 0\win64                      the DLL's path (the library is its resource 1)
//   Interface\{_Integration}                  "_Integration"
//     ProxyStubClsid, ProxyStubClsid32        the automation marshaller
//     TypeLib                                 {Marlowick}; Version "1.0"
//
// A 64-bit Windows keeps a 32-bit view of the registry beside the 64-bit one: the 32-bit DLL's
// CLSID (and Interface) keys land there, the ProgID and TypeLib keys are shared by both views.
// Unregistering one DLL therefore leaves the shared keys alone while the other view still has
// the class, and the last one to go removes them from both views.
#include "com/windows_api.hpp"

#include <olectl.h>

#include <string>
#include <vector>

#include "com/module.hpp"
#include "marlowick.h"

namespace marlowick::com {
namespace {

constexpr const wchar_t* kProgId = L"Marlowick.Integration";
constexpr const wchar_t* kMarshaller = L"{00020424-0000-0000-C000-000000000046}";
#ifdef _WIN64
constexpr const wchar_t* kPlatform = L"win64";
constexpr REGSAM kOwnView = KEY_WOW64_64KEY;
constexpr REGSAM kOtherView = KEY_WOW64_32KEY;
#else
constexpr const wchar_t* kPlatform = L"win32";
constexpr REGSAM kOwnView = KEY_WOW64_32KEY;
constexpr REGSAM kOtherView = KEY_WOW64_64KEY;
#endif

std::wstring guidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

// Where the keys go: HKLM\Software\Classes (what HKEY_CLASSES_ROOT shows every user) or the
// current user's own classes.
struct Scope {
  HKEY root;
  std::wstring classes;
};
Scope machine() { return {HKEY_LOCAL_MACHINE, L"Software\\Classes\\"}; }
Scope user() { return {HKEY_CURRENT_USER, L"Software\\Classes\\"}; }

std::wstring classKey() { return L"CLSID\\" + guidText(__uuidof(Integration)); }
std::wstring libraryKey() { return L"TypeLib\\" + guidText(LIBID_Marlowick); }
std::wstring interfaceKey() { return L"Interface\\" + guidText(__uuidof(_Integration)); }

struct Value {
  std::wstring key;
  const wchar_t* name;  // null: the key's default value
  std::wstring data;
};

std::vector<Value> values(const std::wstring& path) {
  const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
  const std::wstring library = guidText(LIBID_Marlowick), face = interfaceKey();
  const std::wstring cls = classKey(), version = libraryKey() + L"\\1.0";
  return {
      {cls, nullptr, kProgId},
      {cls + L"\\InprocServer32", nullptr, path},
      {cls + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {cls + L"\\ProgID", nullptr, kProgId},
      {cls + L"\\TypeLib", nullptr, library},
      {cls + L"\\Version", nullptr, L"1.0"},
      {kProgId, nullptr, kProgId},
      {std::wstring(kProgId) + L"\\CLSID", nullptr, guidText(__uuidof(Integration))},
      {version, nullptr, L"Marlowick"},
      {version + L"\\FLAGS", nullptr, L"0"},
      {version + L"\\HELPDIR", nullptr, folder},
      {version + L"\\0\\" + kPlatform, nullptr, path},
      {face, nullptr, L"_Integration"},
      {face + L"\\ProxyStubClsid", nullptr, kMarshaller},
      {face + L"\\ProxyStubClsid32", nullptr, kMarshaller},
      {face + L"\\TypeLib", nullptr, library},
      {face + L"\\TypeLib", L"Version", L"1.0"},
  };
}

LONG setValue(const Scope& scope, const Value& value) {
  HKEY handle = nullptr;
  LONG status = RegCreateKeyExW(scope.root, (scope.classes + value.key).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE | kOwnView, nullptr, &handle, nullptr);
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExW(handle, value.name, 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.data.c_str()),
                            static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }
  return status;
}

bool keyExists(const Scope& scope, const std::wstring& key, REGSAM view) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(scope.root, (scope.classes + key).c_str(), 0, KEY_READ | view, &handle) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

// Removing what is not there is no failure: unregistering twice is harmless.
LONG deleteTree(const Scope& scope, const std::wstring& key, REGSAM view) {
  HKEY parent = nullptr;
  const std::wstring path = scope.classes + key;
  const size_t split = path.find_last_of(L'\\');
  LONG status = RegOpenKeyExW(scope.root, path.substr(0, split).c_str(), 0,
                              KEY_READ | KEY_WRITE | DELETE | view, &parent);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  const std::wstring name = path.substr(split + 1);
  status = RegDeleteTreeW(parent, name.c_str());
  if (status == ERROR_SUCCESS) status = RegDeleteKeyExW(parent, name.c_str(), view, 0);
  RegCloseKey(parent);
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// This DLL's keys, and the shared ones once no view has the class any more.
HRESULT unregisterServer(const Scope& scope) {
  const std::wstring platform = libraryKey() + L"\\1.0\\0\\" + kPlatform;
  LONG status = deleteTree(scope, classKey(), kOwnView);
  if (status == ERROR_SUCCESS) status = deleteTree(scope, platform, kOwnView);
  if (status != ERROR_SUCCESS) return SELFREG_E_CLASS;
  if (keyExists(scope, classKey(), kOtherView)) return S_OK;
  for (const REGSAM view : {kOwnView, kOtherView}) {
    for (const std::wstring& key : {std::wstring(kProgId), libraryKey(), interfaceKey()}) {
      status = deleteTree(scope, key, view);
      if (status != ERROR_SUCCESS) return SELFREG_E_CLASS;
    }
  }
  return S_OK;
}

// All or nothing: a registration that fails half-way (no right to write a key) takes back what
// it wrote.
HRESULT registerServer(const Scope& scope) {
  const std::wstring path = modulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  for (const Value& value : values(path)) {
    if (setValue(scope, value) != ERROR_SUCCESS) {
      unregisterServer(scope);
      return SELFREG_E_CLASS;
    }
  }
  return S_OK;
}

}  // namespace
}  // namespace marlowick::com

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  return marlowick::com::registerServer(marlowick::com::machine());
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
  return marlowick::com::unregisterServer(marlowick::com::machine());
}

// regsvr32 /n /i:user registers for the current user alone, /u /n /i:user removes exactly
// that; without a command line (/n /i) it is the machine-wide registration.
__declspec(dllexport) HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR commandLine) {
  using namespace marlowick::com;
  Scope scope = machine();
  if (commandLine && *commandLine) {
    if (CompareStringOrdinal(commandLine, -1, L"user", -1, TRUE) != CSTR_EQUAL) {
      return E_INVALIDARG;
    }
    scope = user();
  }
  return install ? registerServer(scope) : unregisterServer(scope);
}

}  // extern "C"
