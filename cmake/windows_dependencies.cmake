# Header-only dependencies for the Windows build. They come from the Linux packages, but their
# folder (/usr/include) also holds the Linux C library headers, which must never reach the
# mingw-w64 compiler: each is copied into the build and offered under its usual package name.
set(MARLOWICK_WINDOWS_STAGE ${CMAKE_BINARY_DIR}/windows-dependencies)

if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (./dev deps)")
endif()
file(COPY /usr/include/nlohmann DESTINATION ${MARLOWICK_WINDOWS_STAGE}/include)
file(WRITE ${MARLOWICK_WINDOWS_STAGE}/nlohmann_json/nlohmann_jsonConfig.cmake
  "if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${MARLOWICK_WINDOWS_STAGE}/include)
endif()
")
file(WRITE ${MARLOWICK_WINDOWS_STAGE}/nlohmann_json/nlohmann_jsonConfigVersion.cmake
  "set(PACKAGE_VERSION 3)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
")
set(nlohmann_json_DIR ${MARLOWICK_WINDOWS_STAGE}/nlohmann_json CACHE PATH "" FORCE)
