#pragma once
// VARIANT to Variant and back, for everything that crosses the seam.
//
// From a host or the application:
//   VT_EMPTY, VT_NULL, a missing optional argument   Empty
//   VT_I2 (and VT_I1, VT_UI1)                        Integer
//   VT_I4 (and the other integers that fit)          Long; larger integers Double
//   VT_R8, VT_R4, VT_CY, VT_DECIMAL                  Double
//   VT_DATE, VT_BSTR, VT_BOOL                        Date, String (UTF-8), Boolean
//   VT_ARRAY of one dimension, any lower bound       Array
//   VT_DISPATCH, VT_UNKNOWN                          Nothing; a Collection for one of our own
//       collections or an object with Count and Item but no Keys; a DispatchDictionary (the
//       object itself behind HostDictionary, read when a command reads it) for any object with
//       Keys and Item (Scripting.Dictionary or the host's own class); otherwise a PeerObject
//   VT_BYREF of any of these                         as the value referred to
// The same object met twice in one value is one object (compared through IUnknown). Nesting and
// the number of items of one array, dictionary or collection are bounded; a value that is none
// of these, nested deeper or larger, is a type mismatch (13).
//
// Towards a host: Empty VT_EMPTY, Integer VT_I2, Long VT_I4, Double VT_R8, Date VT_DATE, String
// VT_BSTR, Boolean VT_BOOL, Nothing a null VT_DISPATCH, Array a SAFEARRAY of VARIANT with its
// lower bound, Dictionary a new Scripting.Dictionary filled in order, Collection a new
// CollectionObject, PeerObject and DispatchDictionary their own IDispatch.
#include "com/windows_api.hpp"

#include "common/variant.hpp"

namespace marlowick::com {

inline constexpr int kMaxNesting = 64;
inline constexpr int64_t kMaxItems = 10'000'000;

Variant fromVariant(const VARIANT& value);
// Fills `out`, which must hold nothing (VariantInit); throws AutomationError or std::bad_alloc,
// and leaves `out` empty then.
void toVariant(const Variant& value, VARIANT* out);

// A VARIANT_BOOL as the component's Boolean parameters take it: True and False as Booleans, any
// other value as the 16-bit number it is.
Variant fromVariantBool(VARIANT_BOOL flag);

}  // namespace marlowick::com
