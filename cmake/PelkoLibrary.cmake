# One static library per folder of the source tree.
#
#   pelko_library(NAME <name> [SOURCE_DIR <folder>] [DEPS <library>...] [SYSTEM_DEPS <target>...]
#                 [TEST_DEPS <library>...] [TEST_TIMEOUT <seconds>])
#
# Sources are the folder's src/*.cpp (or SOURCE_DIR/*.cpp where the layout names it otherwise), public
# headers its inc/ folder, and the unit tests in test/*.cpp become one GoogleTest executable
# "<name>Test", linked with the TEST_DEPS as well, whose tests are named "<name>.<suite>.<test>"; each test
# may run for TEST_TIMEOUT seconds (120 unless given).
#
# Every library is written to the library list of the build folder (pelko_libraries.txt: name, folder,
# source folder, declared dependencies and test dependencies), from which tools/check_includes.cmake
# checks the includes and the public header names of the tree.
#
# Static registrations before main live in object files that nothing else references, so every program
# links the framework libraries whole. Libraries link each other plainly; pelko_finish() then makes every
# program (tests, benchmarks, fuzz targets, the simulators) take each framework library whole, once.
function(pelko_library)
  cmake_parse_arguments(PL "" "NAME;SOURCE_DIR;TEST_TIMEOUT" "DEPS;SYSTEM_DEPS;TEST_DEPS" ${ARGN})
  if(NOT PL_SOURCE_DIR)
    set(PL_SOURCE_DIR src)
  endif()
  if(NOT PL_TEST_TIMEOUT)
    set(PL_TEST_TIMEOUT 120)
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${PL_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    # A folder of header code only: still one archive, so that every folder links the same way.
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${PL_NAME}Empty.cpp)
    file(WRITE ${_sources} "")
  endif()
  add_library(${PL_NAME} STATIC ${_sources})
  target_include_directories(${PL_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/inc)
  target_link_libraries(${PL_NAME} PUBLIC ${PL_DEPS} Threads::Threads ${PL_SYSTEM_DEPS})
  set_property(GLOBAL APPEND PROPERTY PELKO_LIBRARIES ${PL_NAME})
  list(JOIN PL_DEPS "," _deps)
  list(JOIN PL_TEST_DEPS "," _test_deps)
  set_property(GLOBAL APPEND PROPERTY PELKO_LIBRARY_LIST
               "${PL_NAME}|${CMAKE_CURRENT_SOURCE_DIR}|${PL_SOURCE_DIR}|${_deps}|${_test_deps}")

  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/*.cpp)
  if(PELKO_TESTS AND _tests)
    add_executable(${PL_NAME}Test ${_tests})
    pelko_test_sources(${PL_NAME}Test)
    target_precompile_headers(${PL_NAME}Test REUSE_FROM PelkoTestHeader)
    # One link item brings the library and the test dependencies, so that the link line is sorted by
    # their dependencies and names each library once.
    add_library(${PL_NAME}TestLinks INTERFACE)
    target_link_libraries(${PL_NAME}TestLinks INTERFACE ${PL_NAME} ${PL_TEST_DEPS})
    target_link_libraries(${PL_NAME}Test PRIVATE ${PL_NAME}TestLinks GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${PL_NAME}Test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${PL_SOURCE_DIR}
                               ${CMAKE_CURRENT_SOURCE_DIR}/test)
    set_property(GLOBAL APPEND PROPERTY PELKO_PROGRAMS ${PL_NAME}Test)
    gtest_discover_tests(${PL_NAME}Test TEST_PREFIX "${PL_NAME}." DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT ${PL_TEST_TIMEOUT} LABELS ${PL_NAME})
  endif()
endfunction()

# Every test source includes GoogleTest, whose header took about a fifth of a test source's compile time.
# It is compiled once per tree, by a program of its own compiled as the test sources are, and the test
# programs of the libraries take that precompiled header. Clang leaves the header's time stamp out of it,
# so that the compiler cache can keep it.
if(PELKO_TESTS)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/PelkoTestHeader.cpp CONTENT "int main() { return 0; }\n")
  add_executable(PelkoTestHeader ${CMAKE_BINARY_DIR}/PelkoTestHeader.cpp)
  target_compile_options(PelkoTestHeader PRIVATE -O0)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(PelkoTestHeader PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  target_link_libraries(PelkoTestHeader PRIVATE GTest::gtest)
  target_precompile_headers(PelkoTestHeader PRIVATE <gtest/gtest.h>)
endif()

# The test programs' own sources are compiled without optimisation: optimising their many test bodies took
# about four fifths of the build's compile time and gives the tests nothing (the code they test keeps the
# build type's optimisation).
function(pelko_test_sources target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# Links framework libraries into a program.
function(pelko_link target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  set_property(GLOBAL APPEND PROPERTY PELKO_PROGRAMS ${target})
endfunction()

# Called once after every folder is added: every program takes every framework library whole.
function(pelko_finish)
  get_property(_libraries GLOBAL PROPERTY PELKO_LIBRARIES)
  get_property(_programs GLOBAL PROPERTY PELKO_PROGRAMS)
  list(JOIN _libraries "," _list)
  get_property(_library_list GLOBAL PROPERTY PELKO_LIBRARY_LIST)
  list(JOIN _library_list "\n" _lines)
  file(WRITE ${CMAKE_BINARY_DIR}/pelko_libraries.txt "${_lines}\n")
  foreach(_program IN LISTS _programs)
    set_property(TARGET ${_program} PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${_list}")
  endforeach()
endfunction()
