# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later

# cmake -DENGINE_DIR=<engine/> -DLAYERS_FILE=<EngineLayers.cmake> -P CheckLayers.cmake
# Fails when a file of the engine includes a layer its own layer does not use, or when a
# folder of the engine is no layer.
cmake_minimum_required(VERSION 3.20)
include(${LAYERS_FILE})
set(faults 0)
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ENGINE_DIR} ${ENGINE_DIR}/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${ENGINE_DIR}/${folder} AND NOT folder IN_LIST QUILLORY_ENGINE_LAYERS)
    message(SEND_ERROR "engine/${folder} is no layer")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
foreach(layer IN LISTS QUILLORY_ENGINE_LAYERS)
  file(GLOB files ${ENGINE_DIR}/${layer}/*.h ${ENGINE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]engine/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE ".*[\"<]engine/([^/\">]*).*" "\\1" used "${include}")
      if(NOT used STREQUAL layer AND NOT used IN_LIST QUILLORY_ENGINE_USES_${layer})
        file(RELATIVE_PATH shown ${ENGINE_DIR} ${file})
        message(SEND_ERROR "engine/${shown}: ${layer} does not use ${used}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults EQUAL 0)
  message(STATUS "engine layers hold")
endif()
