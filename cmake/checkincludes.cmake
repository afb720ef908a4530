# The include check on a source tree: cmake -DROOT=DIR -P cmake/checkincludes.cmake
cmake_minimum_required(VERSION 3.20)
# fails, naming each one, when a file includes a header that the layer map of
# cmake/layers.cmake does not allow it (the build runs it on the project).
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
if(NOT ROOT)
  get_filename_component(ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()
wb_include_faults(${ROOT} faults)
if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${count} include(s) against the layer map:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
