/*
 * Converts values between COM VARIANTs and the component's Variant, in both directions. Reader
 * walks a VARIANT from a peer, following references, copying arrays and collections item by item
 * and wrapping other objects; Writer builds a VARIANT from a Variant, giving a wrapped object back
 * as the peer's own. Each conversion uses a fresh Reader or Writer, whose map of objects already
 * met makes two references to one object come out as one object. Both recurse with a depth count,
 * and a kind of value with no counterpart ends in a type mismatch exception.
 */
#include "com/variants.hpp"

#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "com/collection_object.hpp"
#include "com/dispatch_client.hpp"
#include "com/dispatch_dictionary.hpp"
#include "com/failures.hpp"
#include "com/peer_object.hpp"
#include "com/wide_text.hpp"
#include "common/collection.hpp"
#include "common/convert.hpp"
#include "common/dictionary.hpp"

namespace marlowick::com {
namespace {

// A property read of a peer's object, which some classes offer as a method.
constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;

// The reason goes after the standard text, so the error number stays that of an ordinary type
// mismatch while the message says what was refused.
AutomationError mismatch(const std::string& why) {
  return AutomationError(err::TypeMismatch,
                         std::string(standardErrorText(err::TypeMismatch)) + ": " + why);
}

// --- from a peer -----------------------------------------------------------------------------

class Reader {
 public:
  // The order of the tests matters: a reference to a VARIANT is followed first, then arrays, by
  // reference or not, and only then other references, so the switch sees neither flag. Each level
  // of reference, array or collection adds one to depth, which also puts an end to a value that
  // contains itself.
  Variant read(const VARIANT& v, int depth) {
    if (depth > kMaxNesting) throw mismatch("the value is nested too deeply");
    const VARTYPE vt = V_VT(&v);
    if (vt == (VT_BYREF | VT_VARIANT)) {
      if (!V_VARIANTREF(&v)) throw mismatch("a null reference");
      return read(*V_VARIANTREF(&v), depth + 1);
    }
    if (vt & VT_ARRAY) return readArray(v, depth);
    if (vt & VT_BYREF) return readReference(v, depth);
    switch (vt) {
      case VT_EMPTY:
      case VT_NULL:
        return Variant();
      case VT_ERROR:
        // Automation passes this code for an optional argument the caller left out, so it reads as
        // Empty; other error values are refused.
        if (V_ERROR(&v) == DISP_E_PARAMNOTFOUND) return Variant();
        throw mismatch("an error value");
      case VT_I2:
        return Variant::integer(V_I2(&v));
      case VT_I1:
        return Variant::integer(V_I1(&v));
      // A byte widens to a 16-bit Integer, so 200 stays 200.
      case VT_UI1:
        return Variant::integer(V_UI1(&v));
      case VT_I4:
        return Variant(static_cast<int32_t>(V_I4(&v)));
      case VT_INT:
        return Variant(static_cast<int32_t>(V_INT(&v)));
      case VT_R8:
        return Variant(V_R8(&v));
      case VT_R4:
        return Variant(static_cast<double>(V_R4(&v)));
      case VT_DATE:
        return Variant(Date{V_DATE(&v)});
      case VT_BSTR:
        return Variant(toUtf8(V_BSTR(&v)));
      case VT_BOOL:
        // Any nonzero flag counts as true here, while fromVariantBool keeps an odd one as a
        // number.
        return Variant(V_BOOL(&v) != VARIANT_FALSE);
      case VT_DISPATCH:
        return readObject(V_DISPATCH(&v), depth);
      case VT_UNKNOWN:
        return readUnknown(V_UNKNOWN(&v), depth);
      default:
        return readOtherNumber(v);
    }
  }

 private:
  // VT_UI2, VT_UI4, VT_UINT, VT_I8, VT_UI8, VT_CY, VT_DECIMAL: a Long when the value is whole
  // and fits, else a Double.
  Variant readOtherNumber(const VARIANT& v) {
    OwnedVariant asDouble;
    if (FAILED(VariantChangeType(asDouble.out(), source(v), 0, VT_R8))) {
      throw mismatch("a value of variant type " + std::to_string(V_VT(&v)));
    }
    const double d = V_R8(&*asDouble);
    // Currency and Decimal stay Double even when whole, so a Currency of 5 gives 5.0. For the
    // integer types the range decides: a VT_UI4 of 70000 becomes a Long, one of 3000000000 a
    // Double.
    const bool integral = V_VT(&v) != VT_CY && V_VT(&v) != VT_DECIMAL;
    if (integral && d >= -2147483648.0 && d <= 2147483647.0 && std::floor(d) == d) {
      return Variant(static_cast<int32_t>(d));
    }
    return Variant(d);
  }

  Variant readReference(const VARIANT& v, int depth) {
    if (!V_BYREF(&v)) throw mismatch("a null reference");
    VARIANT plain;
    VariantInit(&plain);
    // VariantCopyInd copies the value referred to; the copy owns its own strings and objects.
    if (FAILED(VariantCopyInd(&plain, source(v))))
      throw mismatch("a reference that cannot be read");
    // plain is handed over bit by bit and must not be cleared as well, since owner now refers to
    // the same string or object.
    OwnedVariant owner;
    *owner.out() = plain;
    return read(*owner, depth + 1);
  }

  Variant readArray(const VARIANT& v, int depth) {
    LONG lower = 0;
    std::vector<OwnedVariant> elements = elementsOf(v, lower);
    Array out;
    out.lbound = lower;
    out.items.reserve(elements.size());
    for (const OwnedVariant& element : elements) out.items.push_back(read(*element, depth + 1));
    return Variant(std::move(out));
  }

  // The elements of a one-dimensional SAFEARRAY, each as a VARIANT of its own.
  static std::vector<OwnedVariant> elementsOf(const VARIANT& v, LONG& lower) {
    SAFEARRAY* array =
        (V_VT(&v) & VT_BYREF) ? (V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr) : V_ARRAY(&v);
    lower = 0;
    // A null array, direct or through a reference, reads as an empty one with lower bound 0.
    if (!array) return {};
    if (SafeArrayGetDim(array) != 1) throw mismatch("an array of more than one dimension");
    VARTYPE element = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &element))) throw mismatch("an array of unknown type");
    switch (element) {
      case VT_VARIANT:
      case VT_BSTR:
      case VT_I2:
      case VT_I4:
      case VT_R8:
      case VT_DATE:
      case VT_BOOL:
      case VT_DISPATCH:
      case VT_UNKNOWN:
      case VT_UI1:
      case VT_R4:
        break;
      default:
        throw mismatch("an array of variant type " + std::to_string(element));
    }
    SafeArrayGetLBound(array, 1, &lower);
    const ULONG count = array->rgsabound[0].cElements;
    // Checked before the vector is allocated, so an oversized count costs no memory.
    if (count > kMaxItems) throw mismatch("an array of more than 10,000,000 items");
    std::vector<OwnedVariant> out(count);
    for (ULONG i = 0; i < count; ++i) {
      // Widened to 64 bits because LONG plus ULONG would be computed unsigned; with a lower bound
      // of -1 the indexes run -1, 0, 1.
      LONG index = static_cast<LONG>(static_cast<int64_t>(lower) + i);
      VARIANT* slot = out[i].out();
      HRESULT hr = E_FAIL;
      if (element == VT_VARIANT) {
        hr = SafeArrayGetElement(array, &index, slot);
      } else {
        // SafeArrayGetElement writes the bare element, not a VARIANT, into the union, whose
        // members share the address of lVal. The type is set only after success, so a failed slot
        // never claims a string or object it did not get.
        hr = SafeArrayGetElement(array, &index, &slot->lVal);
        if (SUCCEEDED(hr)) V_VT(slot) = element;
      }
      if (FAILED(hr)) throw mismatch("an array element that cannot be read");
    }
    return out;
  }

  Variant readUnknown(IUnknown* unknown, int depth) {
    if (!unknown) return Variant::nothing();
    ComPtr<IDispatch> dispatch = ComPtr<IUnknown>::share(unknown).query<IDispatch>();
    if (!dispatch) throw mismatch("an object without IDispatch");
    return readObject(dispatch.get(), depth);
  }

  Variant readObject(IDispatch* object, int depth) {
    if (!object) return Variant::nothing();
    // Whichever interface the object was reached through, its IUnknown is the key: an array
    // holding the same collection twice yields one Collection, referred to twice.
    ComPtr<IUnknown> identity = ComPtr<IDispatch>::share(object).query<IUnknown>();
    auto known = seen_.find(identity.get());
    if (known != seen_.end()) return Variant(known->second);
    ObjectPtr read = readNewObject(object, identity.get(), depth);
    // Recorded only after the read, so a collection that contains itself is not found in the map
    // and recurses until the depth limit refuses it.
    seen_[identity.get()] = read;
    identities_.push_back(std::move(identity));  // keeps the key's object alive
    return Variant(read);
  }

  ObjectPtr readNewObject(IDispatch* object, IUnknown* identity, int depth) {
    if (CollectionObject* ours = CollectionObject::of(identity)) {
      auto collection = std::make_shared<Collection>();
      for (const VARIANT& item : ours->items()) collection->add(read(item, depth + 1));
      return collection;
    }
    // The dictionary test must come before the collection test: a Scripting.Dictionary has Count
    // and Item too and would otherwise be read by index instead of by key. The dictionary is
    // wrapped, not copied item by item, whereas a collection is copied as it stands now.
    if (hasMember(object, L"Keys") && hasMember(object, L"Item")) {
      return std::make_shared<DispatchDictionary>(ComPtr<IDispatch>::share(object));
    }
    if (hasMember(object, L"Count") && hasMember(object, L"Item")) {
      return readCollection(object, depth);
    }
    return std::make_shared<PeerObject>(ComPtr<IDispatch>::share(object));
  }

  // Items are fetched by index from 1 to Count; a zero or negative Count gives an empty
  // Collection. The dispatch id of Item is looked up once, ahead of the loop, instead of by name
  // for each item.
  ObjectPtr readCollection(IDispatch* object, int depth) {
    std::vector<VARIANT> none;
    OwnedVariant count = invokeMember(object, L"Count", kGet, none);
    const int32_t n = CLng(read(*count, depth + 1));
    if (n > kMaxItems) throw mismatch("a collection of more than 10,000,000 items");
    const DISPID item = dispIdOf(object, L"Item");
    auto collection = std::make_shared<Collection>();
    for (int32_t i = 1; i <= n; ++i) {
      VARIANT index;
      V_VT(&index) = VT_I4;
      V_I4(&index) = i;
      std::vector<VARIANT> args{index};
      OwnedVariant value = invokeMember(object, item, kGet, args);
      collection->add(read(*value, depth + 1));
    }
    return collection;
  }

  // Keyed by address, hence identities_: an object freed midway could leave its address to a new
  // one, which would then be taken for the old.
  std::map<IUnknown*, ObjectPtr> seen_;
  std::vector<ComPtr<IUnknown>> identities_;
};

// --- towards a host --------------------------------------------------------------------------

class Writer {
 public:
  void write(const Variant& value, VARIANT* out, int depth) {
    if (depth > kMaxNesting) throw mismatch("the value is nested too deeply");
    // This overwrites out without freeing it, so out must own nothing on entry.
    VariantInit(out);
    switch (value.type()) {
      case Variant::Type::Empty:
        return;
      case Variant::Type::Integer:
        V_VT(out) = VT_I2;
        V_I2(out) = value.asInteger();
        return;
      case Variant::Type::Long:
        V_VT(out) = VT_I4;
        V_I4(out) = value.asLong();
        return;
      case Variant::Type::Double:
        V_VT(out) = VT_R8;
        V_R8(out) = value.asDouble();
        return;
      case Variant::Type::Date:
        V_VT(out) = VT_DATE;
        V_DATE(out) = value.asDate().serial;
        return;
      case Variant::Type::String:
        // The value comes before its type tag here and for objects and arrays: if making it
        // throws, out is still VT_EMPTY and clearing it frees nothing that was never set.
        V_BSTR(out) = allocBstr(value.asString());
        V_VT(out) = VT_BSTR;
        return;
      case Variant::Type::Boolean:
        V_VT(out) = VT_BOOL;
        V_BOOL(out) = value.asBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
      case Variant::Type::Object:
        // detach passes the reference on to out. A null object becomes VT_DISPATCH with a null
        // pointer, not VT_EMPTY, so it reads back as Nothing.
        V_DISPATCH(out) = writeObject(value.asObject(), depth).detach();
        V_VT(out) = VT_DISPATCH;
        return;
      case Variant::Type::Array:
        V_ARRAY(out) = writeArray(value.asArray(), depth);
        V_VT(out) = VT_ARRAY | VT_VARIANT;
        return;
    }
  }

 private:
  ComPtr<IDispatch> writeObject(const ObjectPtr& object, int depth) {
    if (!object) return {};
    auto known = written_.find(object.get());
    if (known != written_.end()) return known->second;
    ComPtr<IDispatch> made = writeNewObject(object, depth);
    written_[object.get()] = made;
    return made;
  }

  ComPtr<IDispatch> writeNewObject(const ObjectPtr& object, int depth) {
    // Tested first, so that an object backed by a peer's IDispatch goes back as that very object
    // and is never copied, even if it is also a dictionary or a collection.
    if (auto* peer = dynamic_cast<const DispatchBacked*>(object.get())) {
      return ComPtr<IDispatch>::share(peer->dispatch());
    }
    if (auto* dictionary = dynamic_cast<const Dictionary*>(object.get())) {
      return writeDictionary(*dictionary, depth);
    }
    if (auto* collection = dynamic_cast<const Collection*>(object.get())) {
      ComPtr<CollectionObject> out = CollectionObject::create();
      for (const Variant& item : *collection) {
        OwnedVariant v;
        write(item, v.out(), depth + 1);
        out->add(*v);
      }
      return ComPtr<IDispatch>::share(out.get());
    }
    throw mismatch("a " + object->typeName() + " object cannot be handed to the host");
  }

  ComPtr<IDispatch> writeDictionary(const Dictionary& dictionary, int depth) {
    ComPtr<IDispatch> out = createObject(L"Scripting.Dictionary");
    const DISPID add = dispIdOf(out.get(), L"Add");
    for (const auto& [key, item] : dictionary) {
      OwnedVariant k, v;
      write(Variant(key), k.out(), depth + 1);
      write(item, v.out(), depth + 1);
      // args holds bitwise copies that only borrow from k and v, so both must outlive the call.
      std::vector<VARIANT> args{*k, *v};
      invokeMember(out.get(), add, DISPATCH_METHOD, args);
    }
    return out;
  }

  SAFEARRAY* writeArray(const Array& array, int depth) {
    // The lower bound is kept: three items from lower bound 5 go to indexes 5, 6 and 7.
    SAFEARRAYBOUND bound{static_cast<ULONG>(array.items.size()), array.lbound};
    SAFEARRAY* out = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (!out) throw std::bad_alloc();
    try {
      for (size_t i = 0; i < array.items.size(); ++i) {
        OwnedVariant v;
        write(array.items[i], v.out(), depth + 1);
        LONG index = array.lbound + static_cast<LONG>(i);
        // SafeArrayPutElement stores a copy of its own, so v remains responsible for what it
        // holds.
        check(SafeArrayPutElement(out, &index, v.get()));
      }
    } catch (...) {
      // Nothing else refers to the array yet; destroying it also clears the elements already
      // stored.
      SafeArrayDestroy(out);
      throw;
    }
    return out;
  }

  std::map<const Object*, ComPtr<IDispatch>> written_;
};

}  // namespace

// The map of objects lives for one call, so an object met in two separate calls is read anew in
// the second.
Variant fromVariant(const VARIANT& value) { return Reader().read(value, 0); }

void toVariant(const Variant& value, VARIANT* out) {
  try {
    Writer().write(value, out, 0);
  } catch (...) {
    // Leaves the caller with an empty VARIANT, not a half-written one, before the exception goes
    // on.
    VariantClear(out);
    throw;
  }
}

Variant fromVariantBool(VARIANT_BOOL flag) {
  if (flag == VARIANT_TRUE) return Variant(true);
  if (flag == VARIANT_FALSE) return Variant(false);
  // A flag other than -1 or 0 keeps its number: 1 becomes the Integer 1, not True.
  return Variant::integer(flag);
}

}  // namespace marlowick::com
