#pragma once
// Errors across the COM seam, both ways.
//
// Inwards: a failing HRESULT from a peer (the application, the host's trace object, a host
// dictionary) becomes the AutomationError that Visual Basic would raise: an HRESULT of the
// control facility (0x800A....) carries a run-time error number in its low word, any other is
// the number itself (negative); the text is the peer's IErrorInfo description.
//
// Outwards: the outcome of a host call (integration/host_boundary.hpp) becomes an HRESULT, with
// an IErrorInfo for vtable callers and an EXCEPINFO for IDispatch callers.
#include "com/windows_api.hpp"

#include <cstdint>
#include <string>

#include "common/automation_error.hpp"
#include "integration/host_boundary.hpp"

namespace marlowick::com {

inline constexpr const wchar_t* kErrorSource = L"Marlowick.Integration";

int32_t errorNumberOf(HRESULT hr);
HRESULT hresultOf(int32_t number);

// The error of a failed call: its HRESULT, the description of the thread's IErrorInfo when the
// peer set one, else the system's text for the HRESULT.
AutomationError failureOf(HRESULT hr);
// Throws failureOf(hr) when hr fails.
void check(HRESULT hr);

// The HRESULT of a failed host call made through a vtable; sets the thread's IErrorInfo.
HRESULT reportFailure(const CallOutcome& outcome);
// The same for IDispatch::Invoke: DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH
// or DISP_E_OVERFLOW with the index of the argument at fault (rgvarg order), else
// DISP_E_EXCEPTION with the EXCEPINFO filled.
HRESULT reportFailure(const CallOutcome& outcome, UINT argumentCount, EXCEPINFO* exception,
                      UINT* argumentError);

}  // namespace marlowick::com
