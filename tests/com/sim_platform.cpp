// The platform of marlowick_sim.dll, the test build of the COM server: the simulated application
// in place of the running Microsoft Project. Its world is the application of the script that
// MARLOWICK_SIM_SCRIPT names (read as the command-line host reads it), else the world file that
// MARLOWICK_SIM_WORLD names; with neither, no application runs. The host trace class is the real
// seam's.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "cli/script.hpp"
#include "com/host_trace.hpp"
#include "com/module.hpp"
#include "com/wide_text.hpp"
#include "common/globals.hpp"
#include "diagnostics/host_tracer.hpp"
#include "sim/world.hpp"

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
    sim::install(world);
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
