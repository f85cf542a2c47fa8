/*
 * Implements a collection that script and Visual Basic callers use through IDispatch, and that C++
 * code fills with create and add. Names are turned into ids by GetIDsOfNames, and Invoke carries
 * out the member behind the id. The collection owns deep copies of its items; For Each receives an
 * enumerator with a further set of copies, so items added during a walk do not show up in it. Both
 * kinds of object report their creation and destruction to the module, whose count decides whether
 * the DLL may unload.
 */
#include "com/collection_object.hpp"

#include <cwchar>
#include <new>

#include "com/module.hpp"

namespace marlowick::com {
namespace {

constexpr DISPID kCount = 1;
constexpr DISPID kAdd = 2;

// A snapshot of the items, walked by For Each.
class ItemEnumerator final : public RefCounted<IEnumVARIANT> {
 public:
  explicit ItemEnumerator(const std::vector<VARIANT>& items, size_t position = 0)
      : position_(position) {
    items_.reserve(items.size());
    for (const VARIANT& item : items) {
      VARIANT copy;
      VariantInit(&copy);
      VariantCopy(&copy, source(item));
      items_.push_back(copy);
    }
    objectCreated();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return offer(iid, out, {IID_IEnumVARIANT});
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG given = 0;
    for (; given < wanted && position_ < items_.size(); ++given, ++position_) {
      // VariantCopy clears its target first, and the caller's array may hold garbage, so each slot
      // is initialized before the copy.
      VariantInit(&out[given]);
      const HRESULT hr = VariantCopy(&out[given], &items_[position_]);
      if (FAILED(hr)) return hr;
    }
    if (fetched) *fetched = given;
    // With three items and position 2, a request for two gives one item, sets fetched to 1 and
    // returns S_FALSE, which ends a For Each.
    return given == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    // Cannot wrap around, because position_ never passes the item count. With two items left,
    // Skip(4) moves to the end and returns S_FALSE, while Skip(2) returns S_OK.
    const size_t left = items_.size() - position_;
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) ItemEnumerator(items_, position_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~ItemEnumerator() override {
    for (VARIANT& item : items_) VariantClear(&item);
    objectDestroyed();
  }
  std::vector<VARIANT> items_;
  size_t position_;
};

const VARIANT& dereferenced(const VARIANT& v) {
  if (V_VT(&v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&v)) return *V_VARIANTREF(&v);
  return v;
}

void fillException(EXCEPINFO* exception, WORD number, const wchar_t* text) {
  if (!exception) return;
  *exception = EXCEPINFO{};
  exception->bstrSource = SysAllocString(L"Marlowick.Collection");
  exception->bstrDescription = SysAllocString(text);
  // Number 9 gives 0x800A0009, the form in which Visual Basic recognizes its own error 9. The
  // caller frees the two strings.
  exception->scode = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number);
}

}  // namespace

ComPtr<CollectionObject> CollectionObject::create() {
  return ComPtr<CollectionObject>::attach(new CollectionObject());
}

// Answers null for a null pointer or a foreign object. The result is borrowed, so the caller must
// keep its own reference to object while using it.
CollectionObject* CollectionObject::of(IUnknown* object) {
  void* self = nullptr;
  if (!object || FAILED(object->QueryInterface(kCollectionObjectIid, &self))) return nullptr;
  return static_cast<CollectionObject*>(self);
}

CollectionObject::CollectionObject() { objectCreated(); }

CollectionObject::~CollectionObject() {
  for (VARIANT& item : items_) VariantClear(&item);
  objectDestroyed();
}

void CollectionObject::add(const VARIANT& item) {
  VARIANT copy;
  VariantInit(&copy);
  // VariantCopyInd follows by-reference values, so the collection stores the value itself and not
  // a pointer into a caller's variable that may soon be gone.
  const HRESULT hr = VariantCopyInd(&copy, source(dereferenced(item)));
  if (FAILED(hr)) throw std::bad_alloc();
  items_.push_back(copy);
}

HRESULT CollectionObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == kCollectionObjectIid) {
    *out = this;  // not counted: see kCollectionObjectIid
    return S_OK;
  }
  return offer(iid, out, {IID_IDispatch});
}

HRESULT CollectionObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const wchar_t* name = names[0];
  if (!name) return DISP_E_UNKNOWNNAME;
  if (_wcsicmp(name, L"Count") == 0)
    ids[0] = kCount;
  else if (_wcsicmp(name, L"Item") == 0)
    ids[0] = DISPID_VALUE;
  else if (_wcsicmp(name, L"Add") == 0)
    ids[0] = kAdd;
  else if (_wcsicmp(name, L"_NewEnum") == 0)
    ids[0] = DISPID_NEWENUM;
  else
    return DISP_E_UNKNOWNNAME;
  // Further names would be argument names, and the members have none, so the call fails although
  // ids[0] is already filled in.
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CollectionObject::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (!params) return E_INVALIDARG;
  if (params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
  if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
  if (result) VariantInit(result);
  try {
    switch (member) {
      case DISPID_VALUE:
        return item(params, result, exception, argumentError);
      case kCount:
        if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        if (result) {
          V_VT(result) = VT_I4;
          V_I4(result) = static_cast<LONG>(items_.size());
        }
        return S_OK;
      case kAdd:
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        add(params->rgvarg[0]);
        return S_OK;
      case DISPID_NEWENUM:
        if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        return enumerate(result);
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CollectionObject::item(DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                               UINT* argumentError) {
  if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
  VARIANT index;
  VariantInit(&index);
  if (FAILED(VariantChangeType(&index, source(dereferenced(params->rgvarg[0])), 0, VT_I4))) {
    if (argumentError) *argumentError = 0;
    return DISP_E_TYPEMISMATCH;
  }
  const LONG position = V_I4(&index);
  // The lower bound is tested first, so a negative index never reaches the unsigned cast. With
  // three items, 1 to 3 are valid and 0 or 4 raise error 9.
  if (position < 1 || static_cast<size_t>(position) > items_.size()) {
    fillException(exception, 9, L"Subscript out of range");
    return DISP_E_EXCEPTION;
  }
  if (!result) return S_OK;
  return VariantCopy(result, &items_[static_cast<size_t>(position) - 1]);
}

HRESULT CollectionObject::enumerate(VARIANT* result) {
  if (!result) return S_OK;
  auto* enumerator = new (std::nothrow) ItemEnumerator(items_);
  if (!enumerator) return E_OUTOFMEMORY;
  V_VT(result) = VT_UNKNOWN;
  // The enumerator goes to the caller without AddRef or Release here; the caller's VariantClear
  // lets go of it.
  V_UNKNOWN(result) = enumerator;
  return S_OK;
}

}  // namespace marlowick::com
