// The platform of the DLL: the running Microsoft Project from the running object table, its
// global object, the Windows file system, and the host's trace class.
#include "com/windows_api.hpp"

#include <mutex>

#include "com/application_client.hpp"
#include "com/com_ptr.hpp"
#include "com/host_trace.hpp"
#include "com/module.hpp"
#include "com/wide_text.hpp"
#include "com/windows_file_system.hpp"
#include "diagnostics/host_tracer.hpp"
#include "msproject/platform.hpp"

namespace marlowick::com {
namespace {

// {7742AF30-EBC0-11CF-A523-00A0C904DE55}
constexpr CLSID kGlobalClsid = {
    0x7742af30, 0xebc0, 0x11cf, {0xa5, 0x23, 0x00, 0xa0, 0xc9, 0x04, 0xde, 0x55}};

class WindowsPlatform final : public Platform {
 public:
  // GetActiveObject with the class of the ProgID: the application must already run.
  Ref<Application> GetActiveObject(const std::string& className) override {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(toUtf16(className).c_str(), &clsid))) {
      throw AutomationError(err::CannotCreateObject);
    }
    ComPtr<IUnknown> running;
    if (FAILED(::GetActiveObject(clsid, nullptr, running.out())) || !running) {
      throw AutomationError(err::CannotCreateObject);
    }
    ComPtr<IDispatch> application = running.query<IDispatch>();
    if (!application) throw AutomationError(err::CannotCreateObject);
    return applicationOver(std::move(application));
  }

  Ref<Global> CreateGlobal() override {
    ComPtr<IDispatch> global;
    const HRESULT hr =
        CoCreateInstance(kGlobalClsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                         IID_IDispatch, reinterpret_cast<void**>(global.out()));
    if (FAILED(hr) || !global) throw AutomationError(err::CannotCreateObject);
    return globalOver(std::move(global));
  }

  std::shared_ptr<FileSystem> CreateFileSystemObject() override {
    return createWindowsFileSystem();
  }
};

}  // namespace

void installPlatform() {
  static std::once_flag once;
  std::call_once(once, [] {
    setPlatform(std::make_shared<WindowsPlatform>());
    setTracerFactory(&createHostTracer);
  });
}

}  // namespace marlowick::com
