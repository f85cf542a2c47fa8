// The simulated application as a running Microsoft Project in a process of its own, published in
// the running object table under the application's CLSID, so that marlowick.dll attaches to it
// (GetActiveObject) and calls it across processes: for trying scripts by hand, and for the tests.
//
//   sim_server WORLD [--seconds N] [--ready FILE]
//
// WORLD is a world file of the simulated application (docs/world-format.md; the Windows build
// reads native documents only, as tests/com/fixtures/footbridge.json has them). The server
// registers the application's class name "MSProject.Application" when no installed application
// has (machine-wide, or for the current user when that is refused), prints where it listens,
// writes FILE once it is published, and serves until it is stopped (Ctrl+C, or its process
// ended) or for N seconds. On the way out it removes the class name it registered.
#include "com/windows_api.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model_dispatch.hpp"
#include "sim/model/world.hpp"

namespace {

// {00020AFF-0000-0000-C000-000000000046}
constexpr CLSID kApplicationClsid = {
    0x00020aff, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr const wchar_t* kClassName = L"Software\\Classes\\MSProject.Application\\CLSID";
constexpr const wchar_t* kClsidText = L"{00020AFF-0000-0000-C000-000000000046}";

struct Options {
  const char* world = nullptr;
  const char* ready = nullptr;
  unsigned seconds = 0;  // 0: until stopped
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--ready") == 0 && hasValue) {
      options.ready = argv[++i];
    } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
      char* end = nullptr;
      const unsigned long seconds = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || seconds == 0 || seconds > 86400) return false;
      options.seconds = static_cast<unsigned>(seconds);
    } else if (argv[i][0] != '-' && !options.world) {
      options.world = argv[i];
    } else {
      return false;
    }
  }
  return options.world != nullptr;
}

// The class name, in both views of the registry (a 32-bit and a 64-bit marlowick.dll read their
// own); false when it was there already.
bool registerClassName(HKEY& root) {
  for (HKEY candidate : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(candidate, kClassName, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      return false;
    }
  }
  for (HKEY candidate : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    bool written = true;
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      HKEY key = nullptr;
      written =
          written && RegCreateKeyExW(candidate, kClassName, 0, nullptr, 0, KEY_SET_VALUE | view,
                                     nullptr, &key, nullptr) == ERROR_SUCCESS;
      if (key) {
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kClsidText),
                       static_cast<DWORD>((wcslen(kClsidText) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
      }
    }
    if (written) {
      root = candidate;
      return true;
    }
  }
  return false;
}

void unregisterClassName(HKEY root) {
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    RegDeleteKeyExW(root, kClassName, view, 0);
    RegDeleteKeyExW(root, L"Software\\Classes\\MSProject.Application", view, 0);
  }
}

DWORD gMainThread = 0;

BOOL WINAPI onControl(DWORD) {
  PostThreadMessageW(gMainThread, WM_QUIT, 0, 0);
  return TRUE;
}

// A single-threaded object in another process is called through this thread's messages.
void serve(unsigned seconds) {
  gMainThread = GetCurrentThreadId();
  SetConsoleCtrlHandler(onControl, TRUE);
  if (seconds) SetTimer(nullptr, 0, seconds * 1000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) {
    DispatchMessageW(&message);
  }
}

int run(const Options& options) {
  std::shared_ptr<marlowick::sim::World> world;
  try {
    world = marlowick::sim::World::loadFile(options.world);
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
  HKEY root = nullptr;
  const bool registered = registerClassName(root);
  std::printf(
      "sim_server: MSProject.Application %ls in the running object table%s, world %s, "
      "%s\n",
      kClsidText,
      registered ? (root == HKEY_CURRENT_USER ? " (class name registered for this user)"
                                              : " (class name registered)")
                 : "",
      options.world, options.seconds ? "for a limited time" : "until stopped (Ctrl+C)");
  std::fflush(stdout);
  if (options.ready) {
    if (FILE* ready = std::fopen(options.ready, "wb")) std::fclose(ready);
  }
  serve(options.seconds);
  if (registered) unregisterClassName(root);
  RevokeActiveObject(cookie, nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::printf("usage: sim_server WORLD [--seconds N] [--ready FILE]\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int status = run(options);
  CoUninitialize();
  return status;
}
