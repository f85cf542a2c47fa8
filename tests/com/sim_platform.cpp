// The platform of marlowick_sim.dll, the test build of the COM server: the simulated application
// loaded from the world file that MARLOWICK_SIM_WORLD names (no application running when it is
// unset), in place of the running Microsoft Project. The host trace class is the real seam's.
#include <cstdlib>
#include <mutex>

#include "com/host_trace.hpp"
#include "com/module.hpp"
#include "diagnostics/host_tracer.hpp"
#include "sim/world.hpp"

namespace marlowick::com {

void installPlatform() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* path = std::getenv("MARLOWICK_SIM_WORLD");
    std::shared_ptr<sim::World> world;
    try {
      if (path && *path) world = sim::World::loadFile(path);
    } catch (const std::exception&) {
      world = nullptr;  // the tests see no application and fail on their own terms
    }
    sim::install(world);
    setTracerFactory(&createHostTracer);
  });
}

}  // namespace marlowick::com
