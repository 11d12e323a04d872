# Shared helpers for the project's libraries, tests and benchmarks.
#
# Every library of a folder is built from the folder's *.cpp files (not those
# under its tests/ folder). Its tests are the tests/*_test.cpp files of the
# folder, built into one GoogleTest program per folder.

# The libraries from the bottom layer up: the host layer's stand-in, the
# engine's stand-in and the network library below the application.
set(HUZI_LIBS host engine network core hall framework game_rules game_panels game_scenes hall_ui pay)

# The application link group, huzi_app. A library's DEPS name the project
# libraries below it whose headers it includes (and its packages). The
# libraries of the application also call upwards where the program's
# structure asks for it, which makes one cycle:
#   - start-up (core) hands the game delegate (framework) to the hall entry
#     API; the session data (core) creates the hall facade and controller
#     (hall), holds the pay wrapper (pay) and reads the game's solo-table
#     records (framework); the hall entry API (core) starts the hall screens
#     and the push helper (hall_ui) and the pay library; the hall scene base
#     (core) reports to the hall controller, and the accounts list (core) is
#     the hall's table view (hall_ui);
#   - the hall controller (hall) holds the check-in records and starts the
#     update screen and the push helper (hall_ui), hands a player to the game
#     delegate (framework) and reaches the pay wrapper (pay);
#   - the game delegate (framework) starts the table scenes (game_scenes),
#     the game audio and settings dialog (game_panels) and the hall-task
#     screen (hall_ui), and hands the panels their live table; the table
#     base opens the safe-box dialog (hall_ui) and the pay centre (pay);
#   - the game help scene (game_panels) is built on the pay library's tab
#     layer and the hall's feedback panel (hall_ui); the hall screens
#     (hall_ui) open the pay centre and the VIP shop, and the feedback client
#     is built on the pay library's HTTP client.
# These libraries are linked as one group, so a program links the whole
# cycle or none of it; scripts/check_layers.py holds the include edges this
# allows, header by header.
set(HUZI_APP_GROUP core hall framework game_rules game_panels game_scenes hall_ui pay)
add_library(huzi_app INTERFACE)
target_link_libraries(huzi_app INTERFACE "$<LINK_GROUP:RESCAN,${HUZI_APP_GROUP}>")

# Links a program (test, benchmark, fuzz target, tool) with the whole
# application group.
function(huzi_link_all target)
  target_link_libraries(${target} PRIVATE huzi_app)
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

# One GoogleTest program per folder from its tests/*_test.cpp files. The
# program NAME_tests links its folder's library NAME: the library alone below
# the application, the application group for a member of it; DEPS adds more.
function(huzi_tests name)
  cmake_parse_arguments(A "" "SERIAL" "DEPS" ${ARGN})
  if(NOT HUZI_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE testsupport GTest::gtest GTest::gmock GTest::gtest_main ${A_DEPS})
  string(REGEX REPLACE "_tests$" "" lib ${name})
  if(lib IN_LIST HUZI_APP_GROUP)
    huzi_link_all(${name})
  elseif(TARGET ${lib})
    target_link_libraries(${name} PRIVATE ${lib})
  endif()
  target_compile_definitions(${name} PRIVATE HUZI_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HUZI_BINARY_DIR="${PROJECT_BINARY_DIR}"
    HUZI_ART_DIR="${HUZI_ART_DIR}")
  # Screen tests draw with the generated art.
  if(TARGET art)
    add_dependencies(${name} art)
  endif()
  if(A_SERIAL)
    # Tests matching SERIAL (a gtest filter) run alone: whole-program runs
    # whose timing a busy machine would disturb.
    gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${A_SERIAL}" PROPERTIES TIMEOUT 120)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
      TEST_FILTER "${A_SERIAL}" PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120)
  endif()
endfunction()
