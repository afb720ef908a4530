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

# Every test runs with TMPDIR set to a directory of the build's own, emptied
# before the tests and checked after them: a test that leaves anything in it
# fails the check (tests/support/tmpdir.cmake). Runs beside other runs on the
# machine do not disturb the check.
set(WB_TEST_TMPDIR ${CMAKE_BINARY_DIR}/testtmp)
set(WB_TEST_PROPERTIES ENVIRONMENT TMPDIR=${WB_TEST_TMPDIR} FIXTURES_REQUIRED wb_tmpdir)

# wb_tmpdir_fixture(): the two tests that empty and check WB_TEST_TMPDIR.
function(wb_tmpdir_fixture)
  foreach(mode fresh check)
    add_test(NAME tmpdir_${mode} COMMAND ${CMAKE_COMMAND} -DMODE=${mode} -DDIR=${WB_TEST_TMPDIR}
             -P ${CMAKE_SOURCE_DIR}/tests/support/tmpdir.cmake)
  endforeach()
  set_tests_properties(tmpdir_fresh PROPERTIES FIXTURES_SETUP wb_tmpdir)
  set_tests_properties(tmpdir_check PROPERTIES FIXTURES_CLEANUP wb_tmpdir)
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
      DISCOVERY_TIMEOUT 60 PROPERTIES ${WB_TEST_PROPERTIES})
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
