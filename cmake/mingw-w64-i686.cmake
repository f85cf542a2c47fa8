# Cross-compiles for 32-bit Windows with mingw-w64 (Debian's g++-mingw-w64-i686), for the 32-bit
# hosts that cannot load a 64-bit in-process server. The programs run here under Wine's 32-bit
# side (wine32) in a 64-bit prefix, as on a 64-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MARLOWICK_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# 32-bit exports are stdcall and named "DllRegisterServer@0" unless the decoration is dropped:
# regsvr32 and COM look them up by their plain names.
string(APPEND CMAKE_MODULE_LINKER_FLAGS_INIT " -Wl,--kill-at")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,--kill-at")
