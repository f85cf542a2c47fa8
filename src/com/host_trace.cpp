/*
 * Wraps the host's COM trace object as a HostTracer. Each operation clears the thread's error
 * object, calls the trace object through its vtable and hands the HRESULT to check, so a failing
 * trace call throws AutomationError. createHostTracer makes the object and tells a missing class,
 * which gives no tracer, from a real failure, which throws.
 */
#include "com/host_trace.hpp"

#include <string>

#include "com/com_ptr.hpp"
#include "com/failures.hpp"
#include "com/wide_text.hpp"

namespace marlowick::com {
namespace {

// A failing call is the trace object's error: its HRESULT and IErrorInfo text.
class HostTraceClient final : public HostTracer {
 public:
  explicit HostTraceClient(ComPtr<IHostTrace> trace) : trace_(std::move(trace)) {}

  void StartTrace(const std::string& source) override { call(&IHostTrace::StartTrace, source); }
  void StopTrace() override {
    // StopTrace has no text and so cannot go through call(); it repeats the same clearing step.
    // Without it, failureOf could pick up a description left by an earlier call.
    SetErrorInfo(0, nullptr);
    check(trace_->StopTrace());
  }
  void WriteIn(const std::string& text) override { call(&IHostTrace::WriteIn, text); }
  void WriteInfo(const std::string& text) override { call(&IHostTrace::WriteInfo, text); }
  void WriteOut(const std::string& text) override { call(&IHostTrace::WriteOut, text); }
  void WriteError(const std::string& text) override { call(&IHostTrace::WriteError, text); }
  void WriteWarning(const std::string& text) override { call(&IHostTrace::WriteWarning, text); }
  void BeginTiming(const std::string& label) override { call(&IHostTrace::BeginTiming, label); }
  void EndTiming(const std::string& label) override { call(&IHostTrace::EndTiming, label); }
  void WriteFatal(const std::string& text) override { call(&IHostTrace::WriteFatal, text); }
  void WriteDebug(const std::string& text) override { call(&IHostTrace::WriteDebug, text); }

 private:
  // Calling through a pointer to a virtual member still goes through the object's vtable, so one
  // helper serves each operation that takes a single string. The BSTR is freed on return, also
  // when check throws.
  void call(HRESULT (STDMETHODCALLTYPE IHostTrace::*member)(BSTR), const std::string& text) {
    Bstr argument(text);
    SetErrorInfo(0, nullptr);  // what IErrorInfo holds afterwards is this call's
    check((trace_.get()->*member)(argument.get()));
  }

  ComPtr<IHostTrace> trace_;
};

}  // namespace

std::shared_ptr<HostTracer> createHostTracer() {
  ComPtr<IHostTrace> trace;
  const HRESULT hr =
      CoCreateInstance(kHostTraceClsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                       kHostTraceIid, reinterpret_cast<void**>(trace.out()));
  // Must come before check, which would throw for this code too.
  if (hr == REGDB_E_CLASSNOTREG) return nullptr;
  check(hr);
  if (!trace) throw AutomationError(err::CannotCreateObject);
  return std::make_shared<HostTraceClient>(std::move(trace));
}

}  // namespace marlowick::com
