# What both mingw-w64 toolchains share; each names its processor and MARLOWICK_MINGW_PREFIX
# first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: std::thread and std::mutex are complete under it with gcc 12, and
# winpthread links statically like the rest of the runtime.
set(CMAKE_C_COMPILER ${MARLOWICK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARLOWICK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MARLOWICK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MARLOWICK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and the DLL carry the C and C++ runtimes inside, so they need only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
