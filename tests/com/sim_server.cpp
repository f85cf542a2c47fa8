// A test fixture: the simulated application as a running Microsoft Project in a process of its
// own, published in the running object table under the application's CLSID, so that
// marlowick.dll itself attaches to it (GetActiveObject) and calls it across processes.
//   sim_server WORLD READY_FILE
// writes READY_FILE once it is published, then serves until it is stopped (or for two minutes).
#include "com/windows_api.hpp"

#include <cstdio>

#include "model_dispatch.hpp"
#include "sim/model/world.hpp"

namespace {

// {00020AFF-0000-0000-C000-000000000046}
constexpr CLSID kApplicationClsid = {
    0x00020aff, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr UINT kLifetimeMs = 120000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: sim_server WORLD READY_FILE\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::shared_ptr<marlowick::sim::World> world;
  try {
    world = marlowick::sim::World::loadFile(argv[1]);
  } catch (const std::exception& e) {
    std::printf("sim_server: %s\n", e.what());
    return 1;
  }
  auto application = marlowick::com::test::serve(world->application().ptr());
  DWORD cookie = 0;
  if (FAILED(RegisterActiveObject(application.get(), kApplicationClsid, ACTIVEOBJECT_STRONG,
                                  &cookie))) {
    std::printf("sim_server: RegisterActiveObject failed\n");
    return 1;
  }
  if (FILE* ready = std::fopen(argv[2], "wb")) std::fclose(ready);
  // A single-threaded object in another process is called through this thread's messages.
  SetTimer(nullptr, 0, kLifetimeMs, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) {
    DispatchMessageW(&message);
  }
  RevokeActiveObject(cookie, nullptr);
  application = {};
  CoUninitialize();
  return 0;
}
