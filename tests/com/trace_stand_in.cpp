// A stand-in for the host's trace class (its CLSID and IID), for the tests under Wine: each call
// appends a line "OPERATION<TAB>TEXT" to the file MARLOWICK_TRACE_FILE names, as the
// command-line host's --trace file has it. With the variable unset it writes nothing. A text
// holding "FAIL-TRACE" makes the call fail with E_FAIL and an IErrorInfo, as a broken trace
// object would.
#include "com/windows_api.hpp"

#include <olectl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/host_trace.hpp"
#include "com/ref_counted.hpp"
#include "com/wide_text.hpp"

namespace {

using marlowick::com::IHostTrace;
using marlowick::com::kHostTraceClsid;
using marlowick::com::kHostTraceIid;

// Set by DllMain when the process loads the DLL; DllRegisterServer needs it to find this DLL's own
// path rather than that of the host executable.
HMODULE gModule = nullptr;
// Live StandInTrace objects, raised by the constructor and lowered by the destructor. The
// interlocked calls keep the count right when objects come and go on different threads.
LONG gObjects = 0;

// Keeps each call on one line with a single real tab, the one after the operation name. The
// backslash is doubled so that the result stays unambiguous: a line feed becomes \n, while a
// backslash followed by the letter n becomes \\n.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

class StandInTrace final : public marlowick::com::WithoutTypeInfo<IHostTrace> {
 public:
  StandInTrace() { InterlockedIncrement(&gObjects); }
  ~StandInTrace() override { InterlockedDecrement(&gObjects); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return offer(iid, out, {IID_IDispatch, kHostTraceIid});
  }
  // Calls by name or dispatch id are refused here and in Invoke, so a caller has to use the
  // interface's own methods, which all end in line().
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE StartTrace(BSTR s) override { return line("StartTrace", s); }
  HRESULT STDMETHODCALLTYPE StopTrace() override { return line("StopTrace", nullptr); }
  HRESULT STDMETHODCALLTYPE WriteIn(BSTR s) override { return line("WriteIn", s); }
  HRESULT STDMETHODCALLTYPE WriteInfo(BSTR s) override { return line("WriteInfo", s); }
  HRESULT STDMETHODCALLTYPE WriteOut(BSTR s) override { return line("WriteOut", s); }
  HRESULT STDMETHODCALLTYPE Reserved6(BSTR s) override { return line("Reserved6", s); }
  HRESULT STDMETHODCALLTYPE Reserved7(BSTR s) override { return line("Reserved7", s); }
  HRESULT STDMETHODCALLTYPE WriteError(BSTR s) override { return line("WriteError", s); }
  HRESULT STDMETHODCALLTYPE WriteWarning(BSTR s) override { return line("WriteWarning", s); }
  HRESULT STDMETHODCALLTYPE BeginTiming(BSTR s) override { return line("BeginTiming", s); }
  HRESULT STDMETHODCALLTYPE EndTiming(BSTR s) override { return line("EndTiming", s); }
  HRESULT STDMETHODCALLTYPE WriteFatal(BSTR s) override { return line("WriteFatal", s); }
  HRESULT STDMETHODCALLTYPE WriteDebug(BSTR s) override { return line("WriteDebug", s); }

 private:
  // The failure marker is tested before the file name is looked up, so such a text fails even when
  // no trace file is set, and leaves no line behind.
  HRESULT line(const char* operation, BSTR text) {
    const std::string t = marlowick::com::toUtf8(text);
    if (t.find("FAIL-TRACE") != std::string::npos) {
      ICreateErrorInfo* create = nullptr;
      if (SUCCEEDED(CreateErrorInfo(&create))) {
        create->SetDescription(const_cast<wchar_t*>(L"the trace file is gone"));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
          // The thread's error slot takes its own reference, so both local ones are released. If
          // any step of this fails, the caller still gets E_FAIL, only without the description.
          SetErrorInfo(0, info);
          info->Release();
        }
        create->Release();
      }
      return E_FAIL;
    }
    const char* path = std::getenv("MARLOWICK_TRACE_FILE");
    if (!path || !*path) return S_OK;
    // Opened and closed on each call, so a finished call's line can be read at once. Append mode
    // keeps the earlier lines, and binary mode keeps the line end a bare line feed.
    FILE* file = std::fopen(path, "ab");
    if (!file) return E_FAIL;
    const std::string out = std::string(operation) + "\t" + escaped(t) + "\n";
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    return S_OK;
  }
};

// The one instance is a static object, so AddRef and Release return fixed numbers and nothing is
// ever deleted; QueryInterface can therefore hand out the pointer without counting it.
class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* trace = new StandInTrace();
    const HRESULT hr = trace->QueryInterface(iid, out);
    // Gives up the creating reference. After a successful QueryInterface the caller's reference
    // keeps the object alive; after a refused iid this destroys it.
    trace->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
Factory gFactory;

// Shared by registration and removal, so both address the same key. A GUID in braces takes 38
// characters and a terminator, which fits the 40.
std::wstring classKey() {
  wchar_t text[40] = {};
  StringFromGUID2(kHostTraceClsid, text, 40);
  return std::wstring(L"CLSID\\") + text;
}

}  // namespace

extern "C" {
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = instance;
  return TRUE;
}
__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                               void** out) {
  if (clsid != kHostTraceClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(iid, out);
}
__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return gObjects == 0 ? S_OK : S_FALSE;
}
__declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(gModule, path, MAX_PATH);
  const std::wstring key = classKey() + L"\\InprocServer32";
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  // The size of a REG_SZ value is in bytes and includes the terminator: a path of 10 characters is
  // stored as 22 bytes.
  RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                 static_cast<DWORD>((wcslen(path) + 1) * sizeof(wchar_t)));
  RegSetValueExW(handle, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"Apartment"),
                 sizeof(L"Apartment"));
  RegCloseKey(handle);
  return S_OK;
}
__declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
  // Takes the InprocServer32 subkey away, since RegDeleteKeyW refuses a key that still has
  // subkeys. Neither result is checked, so removing a class that was not registered also returns
  // S_OK.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey().c_str());
  RegDeleteKeyW(HKEY_CLASSES_ROOT, classKey().c_str());
  return S_OK;
}
}
