# The layer map, and the helpers that make each folder a library of its own and
# each test file a test program.

# ---- The layer map: every folder of code, lowest first, with its kind and what
# its files may include besides the headers of their own folder: whole folders
# ("pc") or part of one ("pc/dos" for every header under pc/dos/, "pc/mem.h").
# A layer's library links the layers its row names (wb_layer), and the include
# check (wb_include_faults) refuses every include that its row does not allow.
# Kinds:
#   stand-in  a stand-in for what the system stood on (it may use the host);
#   system    the system's own code: besides its row it includes only headers
#             of the C++ standard library, never one of the host;
#   program   main()s, tools and benchmarks: executables, not layers.
# tests/ stands outside the map: a test reaches into the layer it tests.
# System code sees of the PC stand-in only its service headers:
set(WB_PC_SERVICES "pc/dos pc/bios pc/mem.h pc/clock.h")
set(WB_LAYER_MAP
  # folder     kind      may include
  "pc          stand-in"
  "dmlcontract stand-in"
  "dbms        stand-in  dmlcontract pc"
  "xrt         stand-in  pc"
  "designdb    system    dmlcontract ${WB_PC_SERVICES}"
  "base        system    designdb ${WB_PC_SERVICES}"
  "loader      system    base designdb ${WB_PC_SERVICES}"
  "picture     system    ${WB_PC_SERVICES}"
  "xbase       system    xrt designdb ${WB_PC_SERVICES}"
  "programs    program   loader picture xbase xrt dbms pc"
  "tools       program   loader base designdb dbms pc"
  "bench       program   loader picture base designdb dbms pc"
)

# wb_layer_row(FOLDER KIND_VAR USES_VAR): the kind and the include entries of a
# folder's row (KIND_VAR "" when the folder has none).
function(wb_layer_row folder kind_var uses_var)
  set(kind "")
  set(uses "")
  foreach(row IN LISTS WB_LAYER_MAP)
    separate_arguments(words UNIX_COMMAND "${row}")
    list(POP_FRONT words name k)
    if(name STREQUAL folder)
      set(kind ${k})
      set(uses ${words})
      break()
    endif()
  endforeach()
  set(${kind_var} "${kind}" PARENT_SCOPE)
  set(${uses_var} "${uses}" PARENT_SCOPE)
endfunction()

# wb_layer(NAME [DEPS LIBS...]): a static library of every .cpp in the calling
# folder (sub-folders included), public include root = the project root, linked
# to the layers of its row in the layer map and to LIBS (libraries outside the
# map, such as SQLite; a layer among them must be one its row names).
function(wb_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  wb_layer_row(${name} kind uses)
  if(kind STREQUAL "" OR kind STREQUAL "program")
    message(FATAL_ERROR "${name}/ is not a layer of the layer map in cmake/layers.cmake")
  endif()
  set(layers "")
  foreach(entry ${uses})
    string(REGEX REPLACE "/.*" "" layer ${entry})
    list(APPEND layers ${layer})
  endforeach()
  list(REMOVE_DUPLICATES layers)
  foreach(dep ${L_DEPS})
    wb_layer_row(${dep} dep_kind dep_uses)
    if(dep_kind AND NOT dep IN_LIST layers)
      message(FATAL_ERROR "${name} links ${dep}, which its row in cmake/layers.cmake does not name")
    endif()
  endforeach()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${layers} ${L_DEPS})
  else()
    # Headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${layers} ${L_DEPS})
  endif()
endfunction()

# wb_add_layers([SKIP FOLDER...]): adds the folders of the layer map in its
# order, lowest first, each once it has its CMakeLists.txt.
function(wb_add_layers)
  cmake_parse_arguments(A "" "" "SKIP" ${ARGN})
  foreach(row IN LISTS WB_LAYER_MAP)
    separate_arguments(words UNIX_COMMAND "${row}")
    list(GET words 0 folder)
    if(NOT folder IN_LIST A_SKIP AND EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${folder})
    endif()
  endforeach()
endfunction()

# wb_include_check(): a build step that fails, naming each one, when a file
# includes a header that the layer map does not allow it; it runs again
# whenever a file of a layer or the map changes.
function(wb_include_check)
  set(code "")
  foreach(row IN LISTS WB_LAYER_MAP)
    separate_arguments(words UNIX_COMMAND "${row}")
    list(GET words 0 folder)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND code ${files})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/include_check.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/checkincludes.cmake
    DEPENDS ${code} ${CMAKE_SOURCE_DIR}/cmake/layers.cmake ${CMAKE_SOURCE_DIR}/cmake/checkincludes.cmake
    COMMENT "Checking every include against the layer map")
  add_custom_target(include_check ALL DEPENDS ${stamp})
endfunction()

# wb_include_faults(ROOT OUT_VAR): every include under the tree ROOT that the
# layer map does not allow, as "FILE: #include X: why", and every folder of
# code without a row (tests/, hidden folders and build trees aside).
function(wb_include_faults root out_var)
  set(faults "")
  set(folders "")
  foreach(row IN LISTS WB_LAYER_MAP)
    separate_arguments(words UNIX_COMMAND "${row}")
    list(GET words 0 folder)
    list(APPEND folders ${folder})
  endforeach()
  file(GLOB tops LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  foreach(top ${tops})
    if(NOT IS_DIRECTORY ${root}/${top} OR top IN_LIST folders OR top STREQUAL "tests"
       OR top MATCHES "^[.]" OR EXISTS ${root}/${top}/CMakeCache.txt)
      continue()
    endif()
    file(GLOB_RECURSE code RELATIVE ${root} ${root}/${top}/*.cpp ${root}/${top}/*.h)
    if(code)
      list(GET code 0 first)
      list(APPEND faults "${first}: ${top}/ holds code but has no row in the layer map of cmake/layers.cmake")
    endif()
  endforeach()
  foreach(row IN LISTS WB_LAYER_MAP)
    separate_arguments(uses UNIX_COMMAND "${row}")
    list(POP_FRONT uses folder kind)
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    foreach(f ${files})
      file(STRINGS ${root}/${f} lines REGEX "^[ \t]*#[ \t]*include")
      foreach(line ${lines})
        if(NOT line MATCHES "include[ \t]*([<\"])([^>\"]*)")
          continue()
        endif()
        set(bracket ${CMAKE_MATCH_1})
        set(path ${CMAKE_MATCH_2})
        set(closing "\"")
        if(bracket STREQUAL "<")
          set(closing ">")
        endif()
        set(why "")
        if(bracket STREQUAL "<")
          if(kind STREQUAL "system" AND path MATCHES "[./]")
            set(why "system code includes no host header, only the C++ standard library's")
          endif()
        elseif(path MATCHES "(^|/)[.][.]?/")
          set(why "an include by a relative path")
        elseif(path MATCHES "/")
          string(REGEX REPLACE "/.*" "" top ${path})
          set(allowed FALSE)
          if(top STREQUAL folder)
            set(allowed TRUE)
          endif()
          foreach(entry ${uses})
            string(FIND "${path}" "${entry}/" at)
            if(path STREQUAL entry OR at EQUAL 0)
              set(allowed TRUE)
            endif()
          endforeach()
          if(NOT allowed)
            string(REPLACE ";" " " row_text "${uses}")
            if(row_text STREQUAL "")
              set(row_text "nothing")
            endif()
            set(why "${folder}/ may include only its own headers and ${row_text} (cmake/layers.cmake)")
          endif()
        endif()
        if(why)
          list(APPEND faults "${f}: #include ${bracket}${path}${closing}: ${why}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} "${faults}" PARENT_SCOPE)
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
# root, the build's bin directory and cmake through compile definitions.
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
      WB_BUILD_DIR="${CMAKE_BINARY_DIR}" WB_CMAKE="${CMAKE_COMMAND}")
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
