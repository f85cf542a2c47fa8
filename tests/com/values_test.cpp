// VARIANT to Variant and back, in-process under Wine: what a host may send and what it gets.
// Ends with the line "value tests: N passed, M failed"; the exit code is M.
#include "com/windows_api.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "com/dispatch_client.hpp"
#include "com/peer_object.hpp"
#include "com/variants.hpp"
#include "com/wide_text.hpp"
#include "com/windows_file_system.hpp"
#include "common/collection.hpp"
#include "common/convert.hpp"
#include "common/dictionary.hpp"
#include "copied_value.hpp"
#include "input/value_codec.hpp"

namespace {

using marlowick::Variant;
namespace com = marlowick::com;

// Only expect changes these two, so a check that bypasses it never reaches the totals main prints
// or the exit code.
int gPassed = 0;
int gFailed = 0;

// A failed check is printed and counted but stops nothing: the lines after it still run, so later
// steps must not count on an earlier check having held.
void expect(bool ok, const std::string& what) {
  if (ok) {
    ++gPassed;
  } else {
    ++gFailed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

// As the command-line host shows it, a host dictionary with the entries it holds.
std::string json(const Variant& v) {
  // Comparing JSON text checks the type tag, the nesting, the array bounds and the key order in
  // one string: a Long 42 reads {"Long":42}, an Integer 42 reads {"Integer":42}.
  return marlowick::input::encodeValue(com::test::copiedValue(v)).dump();
}

// A malformed literal makes parse throw, and nothing in this program catches that, so the case
// texts must be valid JSON.
Variant decoded(const char* text) {
  return marlowick::input::decodeValue(nlohmann::json::parse(text));
}

// A value through a VARIANT and back is the same value.
void roundTrips() {
  // The texts pick forms that are easily lost on the way: a lower bound below zero, a character
  // outside the 16-bit range, keys that are not in sorted order ("z" before "a"), and containers
  // nested three deep.
  const char* cases[] = {
      R"(null)",
      R"({"Integer": -7})",
      R"({"Long": 2147483647})",
      R"({"Double": 0.5})",
      R"({"Date": "2025-01-06T08:00:00"})",
      R"("Brücke über die Weiß – Łódź 🚧")",
      R"(true)",
      R"({"Nothing": null})",
      R"({"Array": ["a", {"Long": 1}], "lbound": -3})",
      R"({"Dictionary": [["z", 1], ["a", {"Collection": ["x", {"Dictionary": [["k", "v"]]}]}]]})",
  };
  for (const char* text : cases) {
    const Variant value = decoded(text);
    com::OwnedVariant v;
    com::toVariant(value, v.out());
    // The expected text is the decoded value encoded again, not the literal, so spacing in the
    // literals does not matter. What decoding itself might lose does not show here.
    expect(json(com::fromVariant(*v)) == json(value), std::string("round trip of ") + text);
  }
}

// The returned VARIANT owns the new array, so the caller has to put it where it gets cleared.
VARIANT bstrArray(LONG lower, std::vector<const wchar_t*> items) {
  // The element count comes first and the lower bound second: two items with lower 5 give {2, 5},
  // valid indices 5 and 6.
  SAFEARRAYBOUND bound{static_cast<ULONG>(items.size()), lower};
  SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 1, &bound);
  for (size_t i = 0; i < items.size(); ++i) {
    // SafeArrayPutElement takes the index as the host counts it, not an offset from zero: with
    // lower 5, the second item goes to 6.
    LONG index = lower + static_cast<LONG>(i);
    SafeArrayPutElement(array, &index, SysAllocString(items[i]));  // copied by the array
  }
  VARIANT v;
  V_VT(&v) = VT_ARRAY | VT_BSTR;
  V_ARRAY(&v) = array;
  return v;
}

// What VBScript and other hosts send: references, BSTR arrays, VT_NULL, other numbers.
void hostForms() {
  com::OwnedVariant inner;
  V_VT(inner.out()) = VT_I4;
  V_I4(inner.get()) = 42;
  // A reference VARIANT only points at inner and owns nothing, so it is not cleared, and inner has
  // to outlive the read.
  VARIANT byReference;
  V_VT(&byReference) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&byReference) = inner.get();
  expect(json(com::fromVariant(byReference)) == R"({"Long":42})", "VT_BYREF | VT_VARIANT");

  // The reference holds the address of the local text, so the string may be freed only after
  // fromVariant has read through it.
  BSTR text = SysAllocString(L"Weiß");
  VARIANT textReference;
  V_VT(&textReference) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&textReference) = &text;
  // The two escaped bytes are the UTF-8 form of ß; the outer quotes are there because the value is
  // compared as a JSON string.
  expect(json(com::fromVariant(textReference)) == "\"Wei\xC3\x9F\"", "VT_BYREF | VT_BSTR");
  SysFreeString(text);

  com::OwnedVariant array;
  *array.out() = bstrArray(5, {L"a", L"b"});
  expect(json(com::fromVariant(*array)) == R"({"Array":["a","b"],"lbound":5})",
         "a BSTR array with lower bound 5");

  VARIANT null;
  V_VT(&null) = VT_NULL;
  expect(com::fromVariant(null).isEmpty(), "VT_NULL reads as Empty");
  VARIANT byte;
  V_VT(&byte) = VT_UI1;
  // 200 is above 127, so reading the byte as signed would give -56 and fail the check.
  V_UI1(&byte) = 200;
  expect(json(com::fromVariant(byte)) == R"({"Integer":200})", "a Byte");
  VARIANT big;
  V_VT(&big) = VT_I8;
  // 2 to the power 40 is 1099511627776, too large for a Long, so the value is expected as a
  // Double, which holds it exactly. The LL suffix matters: shifting a 32-bit int by 40 is
  // undefined.
  V_I8(&big) = 1LL << 40;
  expect(json(com::fromVariant(big)) == R"({"Double":1099511627776.0})", "a 64-bit number");
  VARIANT lone;
  V_VT(&lone) = VT_BSTR;
  // A high surrogate with no low half after it. The hex escape ends at "x", which is no hex digit,
  // so the string is two units long, as the explicit length says.
  V_BSTR(&lone) = SysAllocStringLen(L"\xD800x", 2);
  expect(json(com::fromVariant(lone)) == "\"\xEF\xBF\xBDx\"", "a lone surrogate becomes U+FFFD");
  // This one is a plain VARIANT that owns its string, so it is cleared by hand.
  VariantClear(&lone);
}

// True only for an automation error numbered 13. A successful read and an automation error with
// another number both give false; an exception of another type passes through to the caller.
bool mismatch(const VARIANT& v) {
  try {
    com::fromVariant(v);
    return false;
  } catch (const marlowick::AutomationError& e) {
    return e.number() == 13;
  }
}

// What no parameter takes is a type mismatch, never a crash.
void refused() {
  // Each bound is a count and a lower bound, so this is a two by two array indexed from 0.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  com::OwnedVariant square;
  V_VT(square.out()) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(square.get()) = SafeArrayCreate(VT_VARIANT, 2, bounds);
  expect(mismatch(*square), "an array of two dimensions");
  VARIANT error;
  V_VT(&error) = VT_ERROR;
  V_ERROR(&error) = E_FAIL;
  expect(mismatch(error), "an error value");
  VARIANT nullReference;
  V_VT(&nullReference) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&nullReference) = nullptr;
  expect(mismatch(nullReference), "a null reference");

  // A dictionary holding itself is read where it lives, one level at a time: its item is the
  // dictionary itself, and nothing walks it without end.
  com::ComPtr<IDispatch> dictionary = com::createObject(L"Scripting.Dictionary");
  com::OwnedVariant key, self;
  com::toVariant(Variant("me"), key.out());
  V_VT(self.out()) = VT_DISPATCH;
  V_DISPATCH(self.get()) = dictionary.get();
  // A VARIANT that owns an object holds one reference to it. Setting the pointer by hand adds
  // none, so without this call self and the ComPtr would share a single reference.
  dictionary->AddRef();
  // These are bitwise copies: key and self stay the owners and must live until the call returns.
  std::vector<VARIANT> args{*key, *self};
  com::invokeMember(dictionary.get(), L"Add", DISPATCH_METHOD, args);
  expect(!mismatch(*self), "a dictionary that holds itself is read");
  const Variant read = com::fromVariant(*self);
  auto host = marlowick::hostDictionary(read);
  expect(host->Count() == 1 &&
             host->Item(Variant("me")).asObject()->identity() == read.asObject()->identity(),
         "a dictionary that holds itself holds the same object");
  // The entry is a reference the dictionary holds on itself. While it stands, releasing the other
  // references cannot bring the count to zero.
  std::vector<VARIANT> none;
  com::invokeMember(dictionary.get(), L"RemoveAll", DISPATCH_METHOD, none);  // breaks the cycle
}

// The same host object twice in one value is one object; keys keep their order.
void identityAndOrder() {
  com::ComPtr<IDispatch> dictionary = com::createObject(L"Scripting.Dictionary");
  // Added as b, a, c so that neither sorted nor reversed order passes for insertion order. Each
  // item is its key doubled: "b" holds "bb".
  for (const char* k : {"b", "a", "c"}) {
    com::OwnedVariant key, item;
    com::toVariant(Variant(k), key.out());
    com::toVariant(Variant(std::string(k) + k), item.out());
    std::vector<VARIANT> args{*key, *item};
    com::invokeMember(dictionary.get(), L"Add", DISPATCH_METHOD, args);
  }
  SAFEARRAYBOUND bound{2, 0};
  com::OwnedVariant pair;
  V_VT(pair.out()) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(pair.get()) = SafeArrayCreate(VT_VARIANT, 1, &bound);
  // The array takes its own reference when an element is put in, so element borrows the pointer
  // and is neither counted nor cleared here.
  for (LONG i = 0; i < 2; ++i) {
    VARIANT element;
    V_VT(&element) = VT_DISPATCH;
    V_DISPATCH(&element) = dictionary.get();
    SafeArrayPutElement(V_ARRAY(pair.get()), &i, &element);
  }
  const Variant read = com::fromVariant(*pair);
  const auto& items = read.asArray().items;
  expect(items[0].asObject() == items[1].asObject(), "one host object, one object");
  {
    com::OwnedVariant key, item;
    com::toVariant(Variant("d"), key.out());
    com::toVariant(Variant("dd"), item.out());
    std::vector<VARIANT> args{*key, *item};
    com::invokeMember(dictionary.get(), L"Add", DISPATCH_METHOD, args);
  }
  // Three entries were there when the value was read, and "d" came later. A count of 4 shows the
  // read value refers to the host's dictionary and not to a snapshot.
  expect(marlowick::hostDictionary(items[0])->Count() == 4 &&
             CStr(marlowick::hostItem(*marlowick::hostDictionary(items[0]), "d")) == "dd",
         "a host dictionary read where it lives: an entry added after the read is there");
  com::OwnedVariant back;
  com::toVariant(items[0], back.out());
  expect(V_VT(back.get()) == VT_DISPATCH &&
             com::identityOf(V_DISPATCH(back.get())) == com::identityOf(dictionary.get()),
         "a host dictionary goes back to the host as itself");
  expect(json(items[0]) == R"({"Dictionary":[["b","bb"],["a","aa"],["c","cc"],["d","dd"]]})",
         "a host dictionary in the order of its keys");
}

// Gives 0 when f returns normally, so a check against a nonzero number also fails when nothing is
// raised.
template <class F>
int32_t errorOf(F&& f) {
  try {
    f();
    return 0;
  } catch (const marlowick::AutomationError& e) {
    return e.number();
  }
}

// The file system object sets the file's own attributes: read-only, hidden, system and archive
// are replaced by the bits given.
void fileAttributes() {
  namespace m = marlowick;
  auto fs = com::createWindowsFileSystem();
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  // GetTempPathW ends its result with a backslash, so the name is appended directly.
  const std::string path = com::toUtf8(folder, wcslen(folder)) + "marlowick-attributes-Łódź.mpp";
  HANDLE file = CreateFileW(com::toUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // The file was opened with share mode 0, so it can't be opened or deleted elsewhere until this
  // handle is closed.
  CloseHandle(file);
  expect(fs->FileExists(path), "a file with a Polish name exists");
  fs->SetAttributes(path, m::fsReadOnly | m::fsHidden | m::fsArchive);
  expect(fs->GetAttributes(path) == (m::fsReadOnly | m::fsHidden | m::fsArchive),
         "read-only, hidden and archive set");
  expect(errorOf([&] { fs->DeleteFile(path, false); }) == m::err::PermissionDenied,
         "a read-only file is not deleted without force");
  fs->SetAttributes(path, m::fsNormal);
  // Wine reports every file as archive once it is written to; Windows clears the mark.
  expect((fs->GetAttributes(path) & ~m::fsArchive) == m::fsNormal, "normal clears the marks");
  // Read-only is set again so that the forced delete has a mark to override.
  fs->SetAttributes(path, m::fsReadOnly);
  fs->DeleteFile(path, true);
  expect(!fs->FileExists(path), "deleted with force");
  expect(errorOf([&] { fs->GetAttributes(path); }) == m::err::FileNotFound, "a missing file: 53");
  // The explicit length 3 keeps the NUL and the "b" after it; built from the literal alone, the
  // string would end at "a".
  expect(errorOf([&] { fs->SetAttributes(std::string("a\0b", 3), 0); }) == m::err::FileNotFound,
         "a path with a NUL names no file");
}

}  // namespace

int main() {
  // COM has to be initialized on this thread before the first object is created. Each test keeps
  // its COM objects in locals, so they are released before CoUninitialize runs.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  roundTrips();
  hostForms();
  refused();
  identityAndOrder();
  fileAttributes();
  CoUninitialize();
  std::printf("value tests: %d passed, %d failed\n", gPassed, gFailed);
  return gFailed;
}
