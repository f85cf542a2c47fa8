#include "com/dispatch_dictionary.hpp"

#include <vector>

#include "com/dispatch_client.hpp"
#include "com/variants.hpp"
#include "common/convert.hpp"

namespace marlowick::com {
namespace {

// A host class may offer a member as a property or as a method.
constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;

}  // namespace

DispatchDictionary::DispatchDictionary(ComPtr<IDispatch> dispatch)
    : dispatch_(std::move(dispatch)),
      identity_(identityOf(dispatch_.get())),
      item_(dispIdOf(dispatch_.get(), L"Item")) {}

int32_t DispatchDictionary::Count() {
  std::vector<VARIANT> none;
  return CLng(fromVariant(*invokeMember(dispatch_.get(), L"Count", kGet, none)));
}

// The key goes to the host as it came, so a key that is no string (as Keys gave it) finds its
// item.
Variant DispatchDictionary::Item(const Variant& key) {
  OwnedVariant k;
  toVariant(key, k.out());
  std::vector<VARIANT> args{*k};
  return fromVariant(*invokeMember(dispatch_.get(), item_, kGet, args));
}

Variant DispatchDictionary::Keys() {
  std::vector<VARIANT> none;
  Variant keys = fromVariant(*invokeMember(dispatch_.get(), L"Keys", kGet, none));
  if (!keys.isArray()) {
    throw AutomationError(err::TypeMismatch, std::string(standardErrorText(err::TypeMismatch)) +
                                                 ": Keys of a dictionary is no array");
  }
  return keys;
}

}  // namespace marlowick::com
