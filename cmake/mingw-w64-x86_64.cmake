# Cross-compiles for 64-bit Windows with mingw-w64 (Debian's g++-mingw-w64-x86-64). The
# programs run here under Wine's 64-bit side.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MARLOWICK_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
