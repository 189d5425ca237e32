# Lower folders never include higher ones: each folder may include only the
# folders of its row below (a lower folder reaches upward through a hook or an
# interface it declares itself). Included by the build, this file registers
# the check; run with `cmake -DVQ_SOURCE_DIR=<tree> -P layers.cmake` it is
# the check, naming every include that breaks the table.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME layer_includes
    COMMAND ${CMAKE_COMMAND} -DVQ_SOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_FILE})
  # A tree with an upward include in each of the two lowest game folders: both are named.
  add_test(NAME layer_includes_names_upward_includes
    COMMAND ${CMAKE_COMMAND} -DVQ_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/fixtures/layers -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(layer_includes_names_upward_includes PROPERTIES
    PASS_REGULAR_EXPRESSION "foundation/Upward.h includes lobby/Lobby.h.*platform/Upward.cpp includes multiplayer/MPPopup.h")
  return()
endif()
cmake_minimum_required(VERSION 3.25)

set(allowed_engine engine)
set(allowed_foundation engine foundation platform)
set(allowed_platform engine foundation platform)
set(allowed_quiz engine foundation platform quiz lobby multiplayer)
set(allowed_lobby ${allowed_quiz})
set(allowed_multiplayer ${allowed_quiz})
set(allowed_host engine host)
# Folders of the project an include can name; anything else is a library.
set(project_folders engine foundation platform quiz lobby multiplayer host app tools tests bench)

set(broken "")
foreach(folder engine foundation platform quiz lobby multiplayer host)
  file(GLOB_RECURSE sources ${VQ_SOURCE_DIR}/${folder}/*.h ${VQ_SOURCE_DIR}/${folder}/*.cpp ${VQ_SOURCE_DIR}/${folder}/*.c)
  list(SORT sources)
  foreach(source ${sources})
    file(RELATIVE_PATH name ${VQ_SOURCE_DIR} ${source})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z_]+/")
    foreach(line ${includes})
      string(REGEX MATCH "[\"<](([a-z_]+)/[^\">]*)" found "${line}")
      set(header ${CMAKE_MATCH_1})
      set(target ${CMAKE_MATCH_2})
      if(target IN_LIST project_folders AND NOT target IN_LIST allowed_${folder})
        string(APPEND broken "  ${name} includes ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "Includes against the layer table (route them through a hook the lower folder declares):\n${broken}")
endif()
message(STATUS "Every include keeps to the layer table.")
