# Helpers that make each folder a library of its own and each test file a test program.

# wb_layer(NAME [DEPS ...]): a static library of every .cpp in the calling folder
# (sub-folders included), public include root = the project root, linked to DEPS.
function(wb_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# wb_tests(PREFIX LIBS ...): one GoogleTest program per *_test.cpp in the calling
# folder, linked to LIBS and gtest_main, registered with ctest. Test programs run
# with the folder's build directory as working directory and know the project
# root and the build's bin directory through compile definitions.
function(wb_tests prefix)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    set(exe ${prefix}_${base})
    add_executable(${exe} ${t} ${helpers})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${ARGN} wb_testsupport GTest::gtest GTest::gtest_main)
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${exe} PRIVATE
      WB_SOURCE_DIR="${CMAKE_SOURCE_DIR}" WB_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      WB_BUILD_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${exe} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TEST_PREFIX "${prefix}."
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# wb_subfolders(): adds every sub-folder of the calling folder that has a
# CMakeLists.txt, in name order (tools/, bench/ and tests/ each hold one a piece).
function(wb_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  foreach(dir ${dirs})
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
