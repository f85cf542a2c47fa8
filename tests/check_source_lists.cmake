# Checks that every C++ source of the tree is named in a source list: the libraries, programs and
# tests list their files one by one, so a file left out would silently never be built.
#   cmake -DSOURCE_DIR=<repository> -P check_source_lists.cmake
# A source FOLDER/.../NAME.cpp must appear, as NAME.cpp or NAME, in a CMakeLists.txt of FOLDER.
cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(faults 0)
set(scanned 0)
foreach(folder src tests bench fuzz)
  file(GLOB_RECURSE lists "${SOURCE_DIR}/${folder}/CMakeLists.txt")
  set(text "")
  foreach(list_file ${lists})
    file(READ "${list_file}" content)
    string(APPEND text "\n${content}\n")
  endforeach()
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp")
  # The small trees the layer checks are tried on are no part of the build.
  list(FILTER sources EXCLUDE REGEX "^tests/fixtures/")
  list(SORT sources)
  foreach(source ${sources})
    math(EXPR scanned "${scanned} + 1")
    get_filename_component(name "${source}" NAME_WE)
    if(NOT text MATCHES "[ \t\n(/]${name}(\\.cpp)?[ \t\n)]")
      message("${source}: in no source list of ${folder}/")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}: nothing was checked")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} source(s) in no list")
endif()
message("each of ${scanned} sources is in a source list")
