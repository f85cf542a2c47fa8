// A C++ host of marlowick_sim.dll under Wine: creates Integration objects as a host does and
// calls them through IDispatch (by id and by name) and through both vtables. The harness runs it
// with the footbridge world as the application and the stand-in trace class registered. Ends with
// the line "host tests: N passed, M failed"; the exit code is M.
#include "com/windows_api.hpp"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cadintegr.h"
#include "marlowick.h"

namespace {

// Shared by the checks and never reset: main prints both counts and returns gFailed as the exit
// code.
int gPassed = 0;
int gFailed = 0;

// A failed check is counted and printed, and the run goes on, so a caller must still test a
// pointer itself before using it. The detail is printed in decimal and hex, to suit both counts
// and HRESULTs: 91 shows as 91 / 0x5b.
void expect(bool ok, const char* what, long detail = 0) {
  if (ok) {
    ++gPassed;
  } else {
    ++gFailed;
    std::printf("FAILED: %s (%ld / 0x%lx)\n", what, detail, static_cast<unsigned long>(detail));
  }
}

// Both HRESULTs are dropped: a class that cannot be created shows up as a null pointer, which the
// caller must test. On success the caller owns the one reference.
template <class T>
T* create(REFIID iid) {
  T* out = nullptr;
  CLSID clsid;
  CLSIDFromProgID(L"Marlowick.Integration", &clsid);
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&out));
  return out;
}

// A name the object does not know leaves DISPID_UNKNOWN, so callers can compare the result without
// looking at the HRESULT.
DISPID idOf(IDispatch* d, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

// Invoke with the arguments in order; returns the HRESULT, the result in *result.
HRESULT call(IDispatch* d, DISPID id, std::vector<VARIANT> args, VARIANT* result,
             UINT* argumentError = nullptr, EXCEPINFO* exception = nullptr) {
  // rgvarg wants the last argument first. The copy is shallow: both vectors hold the same BSTRs,
  // so only args may be cleared afterwards; clearing reversed too would free each string twice.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  EXCEPINFO ignored{};
  UINT argument = 0;
  // Only initialises, never clears: a result still holding a string or object from an earlier call
  // must be cleared by the caller first, or it leaks.
  VariantInit(result);
  // Both flags are passed, as a late-bound host does when it cannot tell a method from a property,
  // so the same helper serves GetFileName and Count.
  const HRESULT hr = d->Invoke(
      id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result,
      exception ? exception : &ignored, argumentError ? argumentError : &argument);
  // With the local EXCEPINFO the strings are freed here. A caller that passes its own gets them to
  // inspect and must free them.
  if (!exception) {
    SysFreeString(ignored.bstrSource);
    SysFreeString(ignored.bstrDescription);
  }
  // The arguments are used up by the call, so callers can pass text(...) temporaries without
  // keeping them.
  for (VARIANT& v : args) VariantClear(&v);
  return hr;
}

// The returned VARIANT owns the new BSTR; it is freed when call clears its arguments.
VARIANT text(const wchar_t* s) {
  VARIANT v;
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(s);
  return v;
}

VARIANT number(LONG n) {
  VARIANT v;
  V_VT(&v) = VT_I4;
  V_I4(&v) = n;
  return v;
}

// A value that is no text gives "?", which makes a comparison with the expected text fail instead
// of reading the wrong union member.
std::wstring bstrOf(const VARIANT& v) { return V_VT(&v) == VT_BSTR ? V_BSTR(&v) : L"?"; }

// The same operation has one id from each interface, 5 from CADintegr2 and 0x60030009 from
// _Integration. The name lookup and the calls are checked separately, so a failure tells which of
// the two is wrong.
void byIdAndByName(IDispatch* d) {
  expect(idOf(d, L"GetFileName") == 5, "GetFileName has dispatch id 5");
  expect(idOf(d, L"CADintegr2_GetFileName") == 0x60030009, "CADintegr2_GetFileName id");
  expect(idOf(d, L"class_terminate") == 0x6003001C, "Class_Terminate id, any letter case");
  VARIANT a, b;
  expect(call(d, 5, {text(L"ROOT")}, &a) == S_OK, "GetFileName by CADintegr2 id");
  expect(call(d, 0x60030009, {text(L"ROOT")}, &b) == S_OK, "GetFileName by _Integration id");
  expect(bstrOf(a) == L"/projects/footbridge/Footbridge.mpp", "GetFileName result");
  expect(bstrOf(a) == bstrOf(b), "both ids give the same result");
  VariantClear(&a);
  VariantClear(&b);
}

// Makes the same calls through the two interface pointers of one object and compares the answers.
// Each QueryInterface adds a reference, and both are given back at the end, leaving the caller's d
// as it was.
void throughBothVtables(IDispatch* d) {
  CADintegr2* host = nullptr;
  _Integration* own = nullptr;
  expect(SUCCEEDED(d->QueryInterface(__uuidof(CADintegr2), reinterpret_cast<void**>(&host))),
         "QueryInterface CADintegr2");
  expect(SUCCEEDED(d->QueryInterface(__uuidof(_Integration), reinterpret_cast<void**>(&own))),
         "QueryInterface _Integration");
  if (!host || !own) return;
  // An input BSTR stays the caller's, so the one string serves all four calls and is freed once.
  BSTR root = SysAllocString(L"FB-STEEL");
  BSTR a = nullptr, b = nullptr;
  expect(host->GetFileName(root, &a) == S_OK, "CADintegr2::GetFileName");
  expect(own->CADintegr2_GetFileName(root, &b) == S_OK, "_Integration::CADintegr2_GetFileName");
  expect(a && b && std::wstring(a) == L"/projects/footbridge/Steelwork.mpp" &&
             std::wstring(a) == std::wstring(b),
         "both vtables give the same result");
  // Starts at -1 so that a method which returns S_OK without writing the number fails the check.
  LONG number = -1;
  expect(host->GetErrorNumber(&number) == S_OK && number == 0, "GetErrorNumber after success");
  // An operation answers alike through both vtables.
  const HRESULT h1 = host->Open(root, 0);
  // Only equality matters here: whether Open succeeds in this world is not checked.
  const HRESULT h2 = own->CADintegr2_Open(root, 0);
  expect(h1 == h2, "an operation answers alike through both vtables", h1);
  // COM demands that every interface of an object gives the same IUnknown pointer, and hosts
  // compare objects that way. Both requests add a reference, even when the pointers are equal.
  IUnknown* u1 = nullptr;
  IUnknown* u2 = nullptr;
  host->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1));
  own->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2));
  expect(u1 && u1 == u2, "one identity through IUnknown");
  if (u1) u1->Release();
  if (u2) u2->Release();
  SysFreeString(a);
  SysFreeString(b);
  SysFreeString(root);
  host->Release();
  own->Release();
}

// Records come back as a collection of Scripting.Dictionary objects, text as UTF-16.
void collectionsAndUnicode(IDispatch* d) {
  VARIANT list;
  expect(call(d, idOf(d, L"GetValue"), {text(L"ROOT"), text(L"PM_RESOURCES")}, &list) == S_OK,
         "GetValue PM_RESOURCES");
  // Everything below dereferences the pointer, so any other result is recorded as a failure and
  // ends the test.
  if (V_VT(&list) != VT_DISPATCH || !V_DISPATCH(&list)) {
    expect(false, "a collection object");
    return;
  }
  // Borrowed from list without a reference of its own, so list must be cleared last. The record
  // below is borrowed from second in the same way.
  IDispatch* c = V_DISPATCH(&list);
  VARIANT count, second, name;
  expect(call(c, idOf(c, L"Count"), {}, &count) == S_OK && V_I4(&count) == 5, "Count is 5");
  // DISPID_VALUE is the default member, what a host calls for list(2). Positions count from 1, so
  // with five records 6 is the first one past the end.
  expect(call(c, DISPID_VALUE, {number(2)}, &second) == S_OK && V_VT(&second) == VT_DISPATCH,
         "Item(2) is an object");
  if (V_VT(&second) == VT_DISPATCH) {
    IDispatch* record = V_DISPATCH(&second);
    expect(call(record, idOf(record, L"Item"), {text(L"RevDes")}, &name) == S_OK &&
               bstrOf(name) == L"J\u00FCrgen Wei\u00DF",
           "a German name arrives as UTF-16");
    VariantClear(&name);
  }
  VARIANT missing;
  // Passed in so that call leaves its strings alone and scode can be read; both strings are freed
  // below. 0x800A0009 is 0x800A0000 plus 9, the Visual Basic error number for a subscript out of
  // range.
  EXCEPINFO exception{};
  expect(call(c, DISPID_VALUE, {number(6)}, &missing, nullptr, &exception) == DISP_E_EXCEPTION &&
             exception.scode == static_cast<SCODE>(0x800A0009),
         "Item past the end: subscript out of range");
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  VariantClear(&second);
  VariantClear(&list);
}

// Two kinds of failure are kept apart: a call that does not fit the member is refused with a
// DISP_E code, while an operation that fails on its data returns S_OK and is seen only through
// GetErrorNumber.
void failures(IDispatch* d) {
  VARIANT r;
  expect(call(d, 5, {}, &r) == DISP_E_BADPARAMCOUNT, "wrong argument count");
  expect(call(d, 4242, {}, &r) == DISP_E_MEMBERNOTFOUND, "unknown dispatch id");
  // 99 is no possible index for five arguments, so a 2 can only have been written by Invoke. In
  // the reversed rgvarg the third of five sits at 5 - 1 - 2 = 2.
  UINT argument = 99;
  const HRESULT hr =
      call(d, idOf(d, L"SaveImage"),
           {text(L"ROOT"), text(L"x.png"), text(L"big"), number(1), number(1)}, &r, &argument);
  expect(hr == DISP_E_TYPEMISMATCH, "a text for a number is a type mismatch", hr);
  expect(argument == 2, "the third argument is at fault (rgvarg index 2)", argument);
  // A failed operation is no failed call: the error stays in the error state.
  expect(call(d, 5, {text(L"NO-SUCH-DOCUMENT")}, &r) == S_OK, "GetFileName of a missing ID");
  // Asked of the same object directly after the failed operation, with no other call between that
  // might change the error state.
  VARIANT n;
  expect(call(d, idOf(d, L"GetErrorNumber"), {}, &n) == S_OK && V_I4(&n) == 91, "GetErrorNumber 91",
         V_I4(&n));
  VariantClear(&r);
}

// The second object goes first and the first is used afterwards: state shared by the two and torn
// down with either one would break this call.
void twoObjects() {
  IDispatch* first = create<IDispatch>(IID_IDispatch);
  IDispatch* second = create<IDispatch>(IID_IDispatch);
  expect(first && second && first != second, "two objects");
  if (!first || !second) return;
  second->Release();
  VARIANT r;
  expect(call(first, 5, {text(L"ROOT")}, &r) == S_OK && V_VT(&r) == VT_BSTR,
         "the first works after the second is gone");
  VariantClear(&r);
  first->Release();
}

// DllCanUnloadNow answers S_OK exactly when no object and no lock is alive.
void unloading(const wchar_t* dllPath) {
  // Calls the DLL's exports directly instead of going through COM. An object left over from an
  // earlier test in the same loaded DLL would keep the S_OK answers from coming, so everything
  // must be released before this runs.
  HMODULE dll = LoadLibraryW(dllPath);
  expect(dll != nullptr, "LoadLibrary");
  if (!dll) return;
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  using CanUnload = HRESULT(STDAPICALLTYPE*)();
  // The step through void* avoids the compiler's warning about casting between unlike function
  // pointer types.
  auto getClassObject = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
  auto canUnload =
      reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
  IClassFactory* factory = nullptr;
  getClassObject(__uuidof(Integration), IID_IClassFactory, reinterpret_cast<void**>(&factory));
  expect(factory != nullptr, "the class object");
  if (!factory) return;
  expect(canUnload() == S_FALSE, "not while the factory is held");
  IDispatch* object = nullptr;
  factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
  // The factory goes before the check, so that S_FALSE can only be due to the object.
  factory->Release();
  expect(object && canUnload() == S_FALSE, "not while an object lives");
  VARIANT list;
  // The collection in list outlives the object that returned it and must hold the DLL by itself
  // until VariantClear.
  call(object, idOf(object, L"GetValue"), {text(L"ROOT"), text(L"PM_RESOURCES")}, &list);
  object->Release();
  expect(canUnload() == S_FALSE, "not while a returned collection lives");
  VariantClear(&list);
  expect(canUnload() == S_OK, "once everything is released");
  factory = nullptr;
  getClassObject(__uuidof(Integration), IID_IClassFactory, reinterpret_cast<void**>(&factory));
  // The lock is taken and the factory released at once, so the lock alone has to keep the DLL
  // loaded.
  factory->LockServer(TRUE);
  factory->Release();
  expect(canUnload() == S_FALSE, "not while locked");
  // A newly requested factory undoes the lock: the lock count belongs to the DLL and not to one
  // factory reference.
  getClassObject(__uuidof(Integration), IID_IClassFactory, reinterpret_cast<void**>(&factory));
  factory->LockServer(FALSE);
  factory->Release();
  expect(canUnload() == S_OK, "unlocked");
  FreeLibrary(dll);
}

// Every member a type library declares that the object offers has the library's dispatch id:
// the IDL and the component's operation table agree.
void agreesWith(IDispatch* d, ITypeInfo* info, const char* what) {
  TYPEATTR* attributes = nullptr;
  if (FAILED(info->GetTypeAttr(&attributes))) {
    expect(false, what);
    return;
  }
  // Counts the members really compared. Without the final check, a library whose members all went
  // unmatched would pass in silence.
  int offered = 0;
  for (UINT i = 0; i < attributes->cFuncs; ++i) {
    FUNCDESC* function = nullptr;
    if (FAILED(info->GetFuncDesc(i, &function))) continue;
    BSTR name = nullptr;
    UINT count = 0;
    info->GetNames(function->memid, &name, 1, &count);
    const std::wstring member = name ? name : L"";
    SysFreeString(name);
    // rfind with position 0 tests for a prefix. The prefixes pick _Integration's members and the
    // range 1 to 27 picks CADintegr2's: GetFileName passes by its id 5, CADintegr2_GetFileName by
    // its prefix. Other functions listed in the type information are left out.
    const bool own = member.rfind(L"CADintegr2_", 0) == 0 || member.rfind(L"Class_", 0) == 0;
    const bool host = function->memid >= 1 && function->memid <= 27;
    if (own || host) {
      const DISPID id = idOf(d, member.c_str());
      // A declared member that the object does not offer is skipped, not failed.
      if (id != DISPID_UNKNOWN) {
        ++offered;
        expect(id == function->memid, what, function->memid);
      }
    }
    // Each FUNCDESC obtained must go back to the ITypeInfo that gave it, also when the member was
    // skipped.
    info->ReleaseFuncDesc(function);
  }
  info->ReleaseTypeAttr(attributes);
  expect(offered > 0, what);
}

void typeLibraries(IDispatch* d, const wchar_t* hostLibrary) {
  UINT count = 0;
  expect(d->GetTypeInfoCount(&count) == S_OK && count == 1, "one type information");
  ITypeInfo* own = nullptr;
  expect(d->GetTypeInfo(0, LOCALE_USER_DEFAULT, &own) == S_OK && own, "GetTypeInfo");
  if (own) {
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the name of the type itself instead of one of its members.
    own->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    expect(name && std::wstring(name) == L"_Integration", "the type information of _Integration");
    SysFreeString(name);
    agreesWith(d, own, "_Integration's ids are the operation table's");
    own->Release();
  }
  ITypeLib* library = nullptr;
  ITypeInfo* host = nullptr;
  // REGKIND_NONE loads the library without registering it, so the test leaves the registry as it
  // was. A library that fails to load and one that lacks the interface both leave host null, and
  // one check covers them.
  if (SUCCEEDED(LoadTypeLibEx(hostLibrary, REGKIND_NONE, &library))) {
    library->GetTypeInfoOfGuid(__uuidof(CADintegr2), &host);
    library->Release();
  }
  expect(host != nullptr, "CADintegr2 in the host library's declaration");
  if (host) {
    agreesWith(d, host, "CADintegr2's ids are the operation table's");
    host->Release();
  }
}

// PrivateUsage counts memory committed for this process alone, so pages shared with other
// processes do not blur the comparison. The cast is needed because the function is declared for
// the shorter structure; the size passed tells it which one it gets.
SIZE_T privateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  K32GetProcessMemoryInfo(GetCurrentProcess(),
                          reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
  return counters.PrivateUsage;
}

DWORD handles() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

// The result is cleared as well, since a string left here would count as growth of the component.
void cycle() {
  IDispatch* d = create<IDispatch>(IID_IDispatch);
  if (!d) return;
  VARIANT r;
  call(d, 5, {text(L"ROOT")}, &r);
  VariantClear(&r);
  d->Release();
}

// 10,000 create, call, release cycles leave no handles and no memory behind. The trace object
// is still created for each object; only its file is left out, which would measure the disk.
void noGrowth() {
  // An empty value removes the variable from the environment, so main must read the trace file's
  // name before this.
  _putenv("MARLOWICK_TRACE_FILE=");
  // Warm-up: what is allocated once, on first use, is in place before the first measurement.
  for (int i = 0; i < 200; ++i) cycle();
  const DWORD handlesBefore = handles();
  const SIZE_T bytesBefore = privateBytes();
  for (int i = 0; i < 10000; ++i) cycle();
  const DWORD handlesAfter = handles();
  const SIZE_T bytesAfter = privateBytes();
  // One handle lost per cycle would show as 10,000, so a margin of two only absorbs noise. The 2
  // MiB allowed for memory come to about 210 bytes a cycle.
  expect(handlesAfter <= handlesBefore + 2, "no handles left behind",
         static_cast<long>(handlesAfter) - static_cast<long>(handlesBefore));
  expect(bytesAfter <= bytesBefore + 2 * 1024 * 1024, "no memory left behind",
         static_cast<long>(bytesAfter - bytesBefore));
}

// The stand-in trace class received the component's lines.
void traced(const char* traceFile) {
  // Read as binary because the patterns end in a bare line feed. A file that cannot be opened
  // gives an empty text, and all three checks fail.
  std::ifstream in(traceFile, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string lines = all.str();
  expect(lines.find("StartTrace\tMarlowick\n") != std::string::npos, "StartTrace Marlowick");
  expect(lines.find("WriteIn\tIntegration.CADintegr2_GetFileName\n") != std::string::npos,
         "the entry line of GetFileName");
  expect(lines.find("BeginTiming\tGetFileName\n") != std::string::npos, "the timing");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: host_test DLL-PATH HOST-TYPE-LIBRARY\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Widens byte by byte, which is right for plain ASCII paths.
  const std::wstring dllPath(argv[1], argv[1] + std::strlen(argv[1]));
  const std::wstring hostLibrary(argv[2], argv[2] + std::strlen(argv[2]));
  IDispatch* d = create<IDispatch>(IID_IDispatch);
  expect(d != nullptr, "CoCreateInstance Marlowick.Integration");
  // Without an object these five tests are skipped; the ones below create their own and still run.
  if (d) {
    byIdAndByName(d);
    throughBothVtables(d);
    collectionsAndUnicode(d);
    failures(d);
    typeLibraries(d, hostLibrary.c_str());
    d->Release();
  }
  twoObjects();
  // Must follow the tests that call GetFileName, whose lines it looks for, and precede noGrowth,
  // which removes the variable.
  if (const char* traceFile = std::getenv("MARLOWICK_TRACE_FILE")) traced(traceFile);
  noGrowth();
  // Comes last because it needs every object created above to be gone.
  unloading(dllPath.c_str());
  CoUninitialize();
  std::printf("host tests: %d passed, %d failed\n", gPassed, gFailed);
  return gFailed;
}
