#pragma once
// The host's trace class, as the component calls it: through its vtable, thirteen operations
// after the IDispatch members. Positions 6 and 7 are never called; they are declared so that the
// later ones sit at their places.
#include "com/windows_api.hpp"

#include <memory>

#include "diagnostics/host_tracer.hpp"

namespace marlowick::com {

// {94E94172-B0CA-47F9-90EB-D4E3D49B36BD}
inline constexpr CLSID kHostTraceClsid = {
    0x94e94172, 0xb0ca, 0x47f9, {0x90, 0xeb, 0xd4, 0xe3, 0xd4, 0x9b, 0x36, 0xbd}};
// {1C935EFE-890D-4FAC-94F9-A76698390111}
inline constexpr IID kHostTraceIid = {
    0x1c935efe, 0x890d, 0x4fac, {0x94, 0xf9, 0xa7, 0x66, 0x98, 0x39, 0x01, 0x11}};

struct IHostTrace : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE StartTrace(BSTR source) = 0;
  virtual HRESULT STDMETHODCALLTYPE StopTrace() = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteIn(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteInfo(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteOut(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteError(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteWarning(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginTiming(BSTR label) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndTiming(BSTR label) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteFatal(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteDebug(BSTR text) = 0;
};

// A new object of the host's trace class; none when the class is not registered (tracing is
// then skipped). Any other failure to create it raises its error.
std::shared_ptr<HostTracer> createHostTracer();

}  // namespace marlowick::com
