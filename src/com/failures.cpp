/*
 * Translates errors between HRESULTs and Visual Basic error numbers in both directions. For a
 * failed call on a peer, check and failureOf build an AutomationError from the code and the best
 * text at hand; for a failed host call, the two reportFailure overloads give back an HRESULT and
 * leave the description in the thread's IErrorInfo or in an EXCEPINFO. errorNumberOf and hresultOf
 * do the number mapping.
 */
#include "com/failures.hpp"

#include "com/com_ptr.hpp"
#include "com/wide_text.hpp"

namespace marlowick::com {
namespace {

std::string systemText(HRESULT hr) {
  wchar_t* buffer = nullptr;
  // Windows allocates the buffer here, hence the LocalFree below. Inserts are ignored because no
  // arguments are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length ? toUtf8(buffer, length) : std::string();
  LocalFree(buffer);
  // System messages end in a line break, which would spoil a text that is put into a longer one.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text.empty() ? "Automation error" : text;
}

std::string errorInfoText() {
  ComPtr<IErrorInfo> info;
  // With no error object the answer is S_FALSE, which SUCCEEDED would let through, so S_OK is
  // compared. The call also takes the object off the thread: a second call would find none.
  if (GetErrorInfo(0, info.out()) != S_OK || !info) return {};
  Bstr description;
  if (FAILED(info->GetDescription(description.out()))) return {};
  return toUtf8(description.get());
}

// The description a failed call reports: the call's own text, else the standard one.
std::wstring descriptionOf(const CallOutcome& outcome) {
  std::string text =
      outcome.text.empty() ? std::string(standardErrorText(outcome.number)) : outcome.text;
  if (!outcome.detail.empty()) text += " (" + outcome.detail + ")";
  return toUtf16(text);
}

void setErrorInfo(const std::wstring& description) {
  ComPtr<ICreateErrorInfo> create;
  if (FAILED(CreateErrorInfo(create.out()))) return;
  create->SetSource(const_cast<wchar_t*>(kErrorSource));
  create->SetDescription(const_cast<wchar_t*>(description.c_str()));
  ComPtr<IErrorInfo> info = create.query<IErrorInfo>();
  if (info) SetErrorInfo(0, info.get());
}

}  // namespace

int32_t errorNumberOf(HRESULT hr) {
  // 0x800A01B6 gives 438. A zero low word carries no number, so 0x800A0000 stays the whole
  // negative value.
  if (HRESULT_FACILITY(hr) == FACILITY_CONTROL && (hr & 0xFFFF) != 0) return hr & 0xFFFF;
  return static_cast<int32_t>(hr);
}

HRESULT hresultOf(int32_t number) {
  // 438 gives 0x800A01B6, and a negative number is already an HRESULT. Zero and numbers above
  // 65535 fit neither form and become E_FAIL, so the result is always a failure.
  if (number > 0 && number <= 0xFFFF) return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number);
  if (number < 0) return static_cast<HRESULT>(number);
  return E_FAIL;
}

AutomationError failureOf(HRESULT hr) {
  std::string text = errorInfoText();
  return AutomationError(errorNumberOf(hr), text.empty() ? systemText(hr) : text);
}

void check(HRESULT hr) {
  if (FAILED(hr)) throw failureOf(hr);
}

HRESULT reportFailure(const CallOutcome& outcome) {
  using Kind = CallOutcome::Kind;
  HRESULT hr = hresultOf(outcome.number);
  if (outcome.kind == Kind::OutOfMemory) hr = E_OUTOFMEMORY;
  setErrorInfo(descriptionOf(outcome));
  return hr;
}

HRESULT reportFailure(const CallOutcome& outcome, UINT argumentCount, EXCEPINFO* exception,
                      UINT* argumentError) {
  using Kind = CallOutcome::Kind;
  switch (outcome.kind) {
    case Kind::UnknownMember:
      return DISP_E_MEMBERNOTFOUND;
    case Kind::WrongArgumentCount:
      return DISP_E_BADPARAMCOUNT;
    // outcome.argument counts from 1 in call order: of 3 arguments the first is at rgvarg index 3
    // - 1 = 2. A position outside 1 to argumentCount leaves *argumentError untouched.
    case Kind::BadArgument:
      // rgvarg holds the arguments last first.
      if (argumentError && outcome.argument >= 1 &&
          static_cast<UINT>(outcome.argument) <= argumentCount) {
        *argumentError = argumentCount - static_cast<UINT>(outcome.argument);
      }
      return outcome.number == err::Overflow ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    default:
      break;
  }
  if (exception) {
    *exception = EXCEPINFO{};
    // The strings pass to the caller of Invoke, who frees them.
    exception->bstrSource = SysAllocString(kErrorSource);
    exception->bstrDescription = SysAllocString(descriptionOf(outcome).c_str());
    exception->scode =
        outcome.kind == Kind::OutOfMemory ? E_OUTOFMEMORY : hresultOf(outcome.number);
  }
  return DISP_E_EXCEPTION;
}

}  // namespace marlowick::com
