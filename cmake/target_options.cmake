# The options every target of the project is built with, given target by target
# (marlowick_target_options), never to a whole directory: the warnings, and under
# MARLOWICK_SANITIZE or MARLOWICK_FUZZ the sanitizers. Warnings are errors where the presets set
# CMAKE_COMPILE_WARNING_AS_ERROR (all of them; configuring with --compile-no-warning-error lifts
# it).
add_library(marlowick_options INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(marlowick_options INTERFACE -Wall -Wextra -Wpedantic)
endif()

# float-cast-overflow is named because only clang counts it as part of "undefined": a double
# outside the range of the integer it is converted to must stop the tests with either compiler.
# Nothing recovers, so every report fails the test (or is the finding of the fuzz target) that
# caused it.
set(MARLOWICK_SANITIZERS -fsanitize=address,undefined,float-cast-overflow)
if(MARLOWICK_SANITIZE OR MARLOWICK_FUZZ)
  target_compile_options(marlowick_options INTERFACE ${MARLOWICK_SANITIZERS}
    -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(marlowick_options INTERFACE ${MARLOWICK_SANITIZERS})
endif()
# The fuzz build instruments every library for coverage; only the fuzz targets link libFuzzer's
# main (fuzz/CMakeLists.txt).
if(MARLOWICK_FUZZ)
  target_compile_options(marlowick_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

function(marlowick_target_options target)
  target_link_libraries(${target} PRIVATE marlowick_options)
endfunction()
