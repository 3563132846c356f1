# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P CheckSpdxHeaders.cmake
# Fails naming every source file of the tree whose first lines lack the SPDX copyright and
# licence lines. Build folders, the git folder and caches are not looked into.
set(patterns *.cpp *.h *.cmake CMakeLists.txt *.sh Makefile *.mk *.py *.desktop *.xml *.xml.in
  *.1 *.1.in *.qrc *.svg)

list(TRANSFORM patterns PREPEND "${SOURCE_DIR}/" OUTPUT_VARIABLE globs)
file(GLOB files LIST_DIRECTORIES false ${globs})
file(GLOB entries LIST_DIRECTORIES true "${SOURCE_DIR}/*" "${SOURCE_DIR}/.*")
foreach(entry ${entries})
  get_filename_component(name "${entry}" NAME)
  if(NOT IS_DIRECTORY "${entry}" OR name MATCHES "^(build.*|\\.git|\\.cache)$"
     OR entry STREQUAL BINARY_DIR)
    continue()
  endif()
  list(TRANSFORM patterns PREPEND "${entry}/*" OUTPUT_VARIABLE globs)
  file(GLOB_RECURSE found LIST_DIRECTORIES false ${globs})
  list(APPEND files ${found})
endforeach()
# The CI script and the package's scripts, which have no extension.
list(APPEND files "${SOURCE_DIR}/.ci/run" "${SOURCE_DIR}/debian/rules"
  "${SOURCE_DIR}/debian/tests/control" "${SOURCE_DIR}/debian/tests/headless-run")
list(REMOVE_DUPLICATES files)

set(missing "")
foreach(file ${files})
  file(STRINGS "${file}" head LIMIT_COUNT 6)
  if(NOT head MATCHES "SPDX-FileCopyrightText: " OR NOT head MATCHES "SPDX-License-Identifier: ")
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
    list(APPEND missing "${relative}")
  endif()
endforeach()

list(LENGTH files checked)
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "without SPDX lines at the top:\n  ${text}")
endif()
message(STATUS "${checked} source files carry their SPDX lines")
