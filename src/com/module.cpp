// What is alive in the server, and where the module lives.
#include "com/module.hpp"

namespace marlowick::com {
namespace {

// Two interlocked counters decide whether the DLL may be unloaded, and the handle that DllMain
// stores at process attach is what the path lookup uses later.
HMODULE gModule = nullptr;
LONG gObjects = 0;
LONG gLocks = 0;

}  // namespace

void objectCreated() { InterlockedIncrement(&gObjects); }
void objectDestroyed() { InterlockedDecrement(&gObjects); }
void lockServer(bool lock) {
  if (lock)
    InterlockedIncrement(&gLocks);
  else
    InterlockedDecrement(&gLocks);
}
bool canUnload() { return gObjects == 0 && gLocks == 0; }

std::wstring modulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(gModule, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A truncated path comes back with a length equal to the buffer size, so only a smaller length
    // means a complete path; the buffer grows from 260 characters to 520, then 1040.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace marlowick::com

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    marlowick::com::gModule = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

}  // extern "C"
