# Shared helpers for the project's libraries, tests and benchmarks.
#
# Every library of a folder is built from the folder's *.cpp files (not those
# under its tests/ folder). Its tests are the tests/*_test.cpp files of the
# folder, built into one GoogleTest program per folder.

set(HUZI_LIBS engine host network core hall framework game_rules game_scenes game_panels hall_ui pay)

# Link line for programs: every project library in one group, so that the
# libraries of one subsystem may call each other in both directions.
function(huzi_link_all target)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${HUZI_LIBS}>")
endfunction()

function(huzi_library name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  list(FILTER srcs EXCLUDE REGEX "/fuzz/")
  list(APPEND srcs ${A_SOURCES})
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// intentionally empty\n")
    endif()
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/gen)
  target_link_libraries(${name} PUBLIC Threads::Threads ${A_DEPS})
endfunction()

# One GoogleTest program per folder from its tests/*_test.cpp files.
function(huzi_tests name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT HUZI_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE testsupport GTest::gtest GTest::gmock GTest::gtest_main ${A_DEPS})
  huzi_link_all(${name})
  target_compile_definitions(${name} PRIVATE HUZI_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HUZI_BINARY_DIR="${PROJECT_BINARY_DIR}"
    HUZI_ART_DIR="${HUZI_ART_DIR}")
  # Screen tests draw with the generated art.
  if(TARGET art)
    add_dependencies(${name} art)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()
