# Checks that every source under SOURCE_DIR includes only from its own layer and the layers
# beneath it: the component (libmarlowick) never reaches the simulated application or the
# command-line host, and the simulated application never reaches above the application model.
#   cmake -DSOURCE_DIR=<dir holding common/, sim/, ...> -P check_layers.cmake
# Every offending include is listed; the script fails when there is one, or when a directory has
# no row below (a new part of the tree must be given its place). The Windows headers belong to
# com/ alone: the rest of the tree builds on every platform.
cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR '${SOURCE_DIR}' is not a directory")
endif()

# What each directory may include from ("#include "DIR/...""), its own directory included.
set(library common diagnostics msproject export sync integration)
set(may_common common)
set(may_diagnostics common diagnostics)
set(may_msproject common diagnostics msproject)
set(may_export common diagnostics msproject export)
set(may_sync common diagnostics msproject export sync)
set(may_integration ${library})
set(may_input common diagnostics input)
set(may_sim common diagnostics msproject input sim)
set(may_cli ${library} input sim cli)
set(may_com ${library} com)

set(faults 0)
set(scanned 0)
file(GLOB dirs RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT dirs)
foreach(dir ${dirs})
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${dir}")
    continue()
  endif()
  if(NOT DEFINED may_${dir})
    message("${dir}/: no place in the layers; give it a row in check_layers.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${dir}/*.hpp"
       "${SOURCE_DIR}/${dir}/*.cpp" "${SOURCE_DIR}/${dir}/*.inc" "${SOURCE_DIR}/${dir}/*.in")
  list(SORT files)
  list(LENGTH files count)
  math(EXPR scanned "${scanned} + ${count}")
  foreach(file ${files})
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" target "${line}")
      if(NOT target IN_LIST may_${dir})
        string(STRIP "${line}" line)
        message("${file}: ${line} reaches ${target}/, which ${dir}/ may not include")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
    if(NOT dir STREQUAL "com")
      file(STRINGS "${SOURCE_DIR}/${file}" windows_includes REGEX
           "^[ \t]*#[ \t]*include[ \t]*<(windows|oaidl|oleauto|ole2|objbase|unknwn|olectl)\\.h>")
      foreach(line ${windows_includes})
        string(STRIP "${line}" line)
        message("${file}: ${line} is a Windows header, which only com/ may include")
        math(EXPR faults "${faults} + 1")
      endforeach()
    endif()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}: nothing was checked")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} fault(s) in the layers")
endif()
message("every include of ${scanned} sources follows the layers")
