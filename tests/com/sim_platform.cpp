// The platform of marlowick_sim.dll, the test build of the COM server: the simulated application
// in place of the running Microsoft Project, served over IDispatch (model_dispatch.hpp) and
// reached through the DLL's own application client, as the real one is. Its world is the
// application of the script that MARLOWICK_SIM_SCRIPT names (read as the command-line host reads
// it), else the world file that MARLOWICK_SIM_WORLD names; with neither, no application runs.
// The host trace class is the real seam's.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "cli/script.hpp"
#include "com/application_client.hpp"
#include "com/host_trace.hpp"
#include "com/module.hpp"
#include "com/wide_text.hpp"
#include "common/text.hpp"
#include "diagnostics/error_state.hpp"
#include "diagnostics/host_tracer.hpp"
#include "model_dispatch.hpp"
#include "msproject/platform.hpp"
#include "sim/model/world.hpp"

namespace marlowick::com {
namespace {

std::shared_ptr<sim::World> testWorld() {
  if (const char* script = std::getenv("MARLOWICK_SIM_SCRIPT"); script && *script) {
    const std::filesystem::path path(script);
    return cli::parseScript(cli::readFile(path), path.parent_path()).world;
  }
  if (const char* world = std::getenv("MARLOWICK_SIM_WORLD"); world && *world) {
    return sim::World::loadFile(world);
  }
  return nullptr;
}

// As the simulated application's own platform, with the application and the global object
// crossing IDispatch both ways.
class DispatchedSimulation final : public Platform {
 public:
  explicit DispatchedSimulation(std::shared_ptr<sim::World> world) : world_(std::move(world)) {}

  Ref<Application> GetActiveObject(const std::string& className) override {
    if (!world_ || !world_->running() || upper(className) != "MSPROJECT.APPLICATION") {
      throw AutomationError(err::CannotCreateObject);
    }
    return applicationOver(test::serve(world_->application().ptr()));
  }
  Ref<Global> CreateGlobal() override {
    if (!world_) throw AutomationError(err::CannotCreateObject);
    return globalOver(test::serve(world_->createGlobal().ptr()));
  }
  std::shared_ptr<FileSystem> CreateFileSystemObject() override {
    return world_ ? world_->createFileSystemObject() : createLocalFileSystem();
  }

 private:
  std::shared_ptr<sim::World> world_;
};

}  // namespace

void installPlatform() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::shared_ptr<sim::World> world;
    try {
      world = testWorld();
    } catch (const std::exception&) {
      world = nullptr;  // the tests see no application and fail on their own terms
    }
    setPlatform(std::make_shared<DispatchedSimulation>(std::move(world)));
    setTracerFactory(&createHostTracer);
  });
}

}  // namespace marlowick::com

// The error state of the calling thread, read without running an operation (as the command-line
// host reads it after each call), for the equivalence test.
extern "C" __declspec(dllexport) void MarlowickTestErrorState(int32_t* number, BSTR* description) {
  *number = marlowick::gErrNumber;
  *description = marlowick::com::allocBstr(marlowick::gErrDescription);
}
