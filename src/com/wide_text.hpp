#pragma once
// Strings are UTF-16 at the COM seam and UTF-8 inside. What does not decode (a lone surrogate
// from the host, a malformed byte from a document) becomes U+FFFD, so no text is refused and
// nothing reads past its end.
#include "com/windows_api.hpp"

#include <string>
#include <string_view>

namespace marlowick::com {

std::string toUtf8(const wchar_t* text, size_t length);
std::string toUtf8(BSTR text);  // a null BSTR is ""
std::wstring toUtf16(std::string_view text);
// A new BSTR; throws std::bad_alloc when none can be allocated.
BSTR allocBstr(std::string_view text);
BSTR allocBstr(std::wstring_view text);

// Owns a BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view text) : s_(allocBstr(text)) {}
  explicit Bstr(std::wstring_view text) : s_(allocBstr(text)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(s_); }
  BSTR get() const { return s_; }
  BSTR* out() {
    SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }
  BSTR release() {
    BSTR s = s_;
    s_ = nullptr;
    return s;
  }

 private:
  BSTR s_ = nullptr;
};

}  // namespace marlowick::com
