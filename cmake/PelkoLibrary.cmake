# One static library per folder of the source tree.
#
#   pelko_library(NAME <name> [SOURCE_DIR <folder>] [DEPS <library>...] [SYSTEM_DEPS <target>...])
#
# Sources are the folder's src/*.cpp (or SOURCE_DIR/*.cpp where the layout names it otherwise), public headers its inc/ folder, and the unit tests in test/*.cpp
# become one GoogleTest executable "<name>Test". Framework libraries are linked whole (every object
# file), because static registrations before main live in object files nothing else references.
function(pelko_library)
  cmake_parse_arguments(PL "" "NAME;SOURCE_DIR" "DEPS;SYSTEM_DEPS" ${ARGN})
  if(NOT PL_SOURCE_DIR)
    set(PL_SOURCE_DIR src)
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${PL_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    # A folder of header code only: still one archive, so that every folder links the same way.
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${PL_NAME}Empty.cpp)
    file(WRITE ${_sources} "")
  endif()
  add_library(${PL_NAME} STATIC ${_sources})
  target_include_directories(${PL_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/inc)
  foreach(_dep IN LISTS PL_DEPS)
    target_link_libraries(${PL_NAME} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_dep}>")
  endforeach()
  target_link_libraries(${PL_NAME} PUBLIC Threads::Threads ${PL_SYSTEM_DEPS})

  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/*.cpp)
  if(PELKO_TESTS AND _tests)
    add_executable(${PL_NAME}Test ${_tests})
    target_link_libraries(${PL_NAME}Test PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${PL_NAME}>"
                          GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${PL_NAME}Test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${PL_SOURCE_DIR}
                               ${CMAKE_CURRENT_SOURCE_DIR}/test)
    gtest_discover_tests(${PL_NAME}Test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS ${PL_NAME})
  endif()
endfunction()

# Links framework libraries whole into a program.
function(pelko_link target)
  foreach(_dep IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_dep}>")
  endforeach()
endfunction()
