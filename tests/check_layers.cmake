# Checks that every source under SOURCE_DIR includes only from its own layer and the layers
# directly beneath it, as cmake/layers.cmake lists them (the table the libraries are linked by):
# the component (libmarlowick) never reaches the simulated application or the command-line host,
# and the simulated application never reaches above the application model. Inside a layer made of
# rooms (sim/model, sim/formats, sim/faults) each room is held to its own row.
#   cmake -DSOURCE_DIR=<dir holding common/, sim/, ...> -P check_layers.cmake
# Every offending include is listed; the script fails when there is one, or when a directory has
# no row (a new part of the tree must be given its place). The Windows headers belong to com/
# alone: the rest of the tree builds on every platform.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/layers.cmake)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR '${SOURCE_DIR}' is not a directory")
endif()

# What a part of the tree may include: its row and itself.
foreach(layer ${MARLOWICK_LAYERS})
  set(may_${layer} ${MARLOWICK_BELOW_${layer}} ${layer})
  foreach(room ${MARLOWICK_ROOMS_${layer}})
    set(may_${layer}/${room} ${MARLOWICK_ROOM_${layer}/${room}} ${layer}/${room})
  endforeach()
endforeach()

set(faults 0)
set(scanned 0)

# The sources of PART (a layer, or a room of one) directly in its folder, or below it too.
function(sources_of part recurse out)
  set(patterns)
  foreach(ext hpp cpp inc in)
    list(APPEND patterns "${SOURCE_DIR}/${part}/*.${ext}")
  endforeach()
  if(recurse)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" ${patterns})
  else()
    file(GLOB files RELATIVE "${SOURCE_DIR}" ${patterns})
  endif()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Checks the includes of FILE, which belongs to PART, of the layer LAYER.
macro(check_file file part layer)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" path "${line}")
    string(REGEX REPLACE "/.*$" "" target "${path}")
    set(reached ${target})
    # An include of a room names the room: sim/model/world.hpp reaches sim/model.
    if(DEFINED MARLOWICK_ROOMS_${target} AND path MATCHES "^${target}/([^/]+)/")
      set(reached ${target}/${CMAKE_MATCH_1})
    endif()
    if(NOT target IN_LIST may_${part} AND NOT reached IN_LIST may_${part})
      string(STRIP "${line}" line)
      message("${file}: ${line} reaches ${reached}/, which ${part}/ may not include")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  if(NOT "${layer}" STREQUAL "com")
    file(STRINGS "${SOURCE_DIR}/${file}" windows_includes REGEX
         "^[ \t]*#[ \t]*include[ \t]*<(windows|oaidl|oleauto|ole2|objbase|unknwn|olectl)\\.h>")
    foreach(line ${windows_includes})
      string(STRIP "${line}" line)
      message("${file}: ${line} is a Windows header, which only com/ may include")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endif()
endmacro()

# Checks every source of PART, of the layer LAYER.
macro(check_part part layer recurse)
  sources_of(${part} ${recurse} files)
  list(LENGTH files count)
  math(EXPR scanned "${scanned} + ${count}")
  foreach(file ${files})
    check_file(${file} ${part} ${layer})
  endforeach()
endmacro()

file(GLOB dirs RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT dirs)
foreach(dir ${dirs})
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${dir}")
    continue()
  endif()
  if(NOT dir IN_LIST MARLOWICK_LAYERS)
    message("${dir}/: no place in the layers; give it a row in cmake/layers.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  if(NOT DEFINED MARLOWICK_ROOMS_${dir})
    check_part(${dir} ${dir} TRUE)
    continue()
  endif()
  # A layer of rooms: its own files, then each room; a folder that is no room has no place.
  check_part(${dir} ${dir} FALSE)
  file(GLOB rooms RELATIVE "${SOURCE_DIR}/${dir}" "${SOURCE_DIR}/${dir}/*")
  list(SORT rooms)
  foreach(room ${rooms})
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${dir}/${room}")
      continue()
    endif()
    if(NOT room IN_LIST MARLOWICK_ROOMS_${dir})
      message("${dir}/${room}/: no place in the layers; give it a row in cmake/layers.cmake")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    check_part(${dir}/${room} ${dir} TRUE)
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}: nothing was checked")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} fault(s) in the layers")
endif()
message("every include of ${scanned} sources follows the layers")
