// Self-registration. The type library holds no ProgID or threading model, so the class keys are
// written here; the library embedded as resource 1 registers itself (with the key of
// _Integration). Only Marlowick's own keys are written and removed, never the host's library.
//
//   HKCR\CLSID\{Integration}                       "Marlowick.Integration"
//     InprocServer32                               the DLL's path; ThreadingModel "Apartment"
//     ProgID                                       "Marlowick.Integration"
//     TypeLib                                      {Marlowick}
//     Version                                      "1.0"
//   HKCR\Marlowick.Integration                     "Marlowick.Integration"
//     CLSID                                        {Integration}
#include "com/windows_api.hpp"

#include <olectl.h>

#include <string>

#include "com/com_ptr.hpp"
#include "com/module.hpp"
#include "marlowick.h"

namespace marlowick::com {
namespace {

constexpr const wchar_t* kProgId = L"Marlowick.Integration";

std::wstring guidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring classKey() { return L"CLSID\\" + guidText(__uuidof(Integration)); }

HRESULT setValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &handle, nullptr);
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }
  return HRESULT_FROM_WIN32(status);
}

// Removing what is not there is no failure: unregistering twice is harmless.
HRESULT deleteTree(const std::wstring& key) {
  const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    return S_OK;
  }
  return HRESULT_FROM_WIN32(status);
}

HRESULT registerClass(const std::wstring& path) {
  const std::wstring key = classKey();
  const std::wstring library = guidText(LIBID_Marlowick);
  HRESULT hr = S_OK;
  if (SUCCEEDED(hr)) hr = setValue(key, nullptr, kProgId);
  if (SUCCEEDED(hr)) hr = setValue(key + L"\\InprocServer32", nullptr, path);
  if (SUCCEEDED(hr)) hr = setValue(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  if (SUCCEEDED(hr)) hr = setValue(key + L"\\ProgID", nullptr, kProgId);
  if (SUCCEEDED(hr)) hr = setValue(key + L"\\TypeLib", nullptr, library);
  if (SUCCEEDED(hr)) hr = setValue(key + L"\\Version", nullptr, L"1.0");
  if (SUCCEEDED(hr)) hr = setValue(kProgId, nullptr, kProgId);
  if (SUCCEEDED(hr))
    hr = setValue(std::wstring(kProgId) + L"\\CLSID", nullptr, guidText(__uuidof(Integration)));
  return hr;
}

bool keyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

HRESULT unregisterLibrary() {
  const std::wstring library = L"TypeLib\\" + guidText(LIBID_Marlowick);
  // Not registered (any more): nothing to remove.
  const HRESULT hr = keyExists(library + L"\\1.0")
                         ? UnRegisterTypeLib(LIBID_Marlowick, 1, 0, LOCALE_NEUTRAL, SYS_WIN64)
                         : S_OK;
  // Whatever the library's registration left behind (an emptied key), and nothing else.
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, library.c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS) {
    DWORD subkeys = 0;
    RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(handle);
    if (subkeys == 0) RegDeleteKeyW(HKEY_CLASSES_ROOT, library.c_str());
  }
  const std::wstring face = L"Interface\\" + guidText(__uuidof(_Integration));
  deleteTree(face);
  return hr;
}

}  // namespace
}  // namespace marlowick::com

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  using namespace marlowick::com;
  const std::wstring path = modulePath();
  if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
  ComPtr<ITypeLib> library;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, library.out());
  if (SUCCEEDED(hr)) hr = registerClass(path);
  return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
  using namespace marlowick::com;
  HRESULT hr = deleteTree(classKey());
  const HRESULT progId = deleteTree(kProgId);
  const HRESULT library = unregisterLibrary();
  if (SUCCEEDED(hr)) hr = FAILED(progId) ? progId : library;
  return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

}  // extern "C"
