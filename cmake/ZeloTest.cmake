# Test programs are Windows executables run through Wine, one ctest entry per program.
# They live outside the stage and find the stage's DLLs through WINEPATH. The 32-bit build's
# run under the 32-bit Wine, which this machine emulates (scripts/setup-wine32.sh).

set(ZELO_TEST_DIR "${CMAKE_BINARY_DIR}/tests-bin")
set(ZELO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix-tests" CACHE PATH "Private Wine prefix of the tests")
# The tests' copy of the stage, made afresh before each run (tests/CMakeLists.txt): what the
# tests and the programs they start write lands there, never in the stage a user runs.
set(ZELO_TEST_STAGE "${CMAKE_BINARY_DIR}/tests-stage")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ZELO_TEST_WINE_BITS 32)
  # Emulated: plain code runs about 3 times, drawing about 10 times slower than natively.
  set(ZELO_TEST_TIMEOUT 1800)
  # The web view's renderers are given the time an emulated machine needs for a page.
  set(ZELO_TEST_RENDERER_TIME_SCALE 8)
else()
  set(ZELO_TEST_WINE_BITS 64)
  set(ZELO_TEST_TIMEOUT 600)
  # Test programs run side by side: a page's work may take a loaded machine twice its time.
  set(ZELO_TEST_RENDERER_TIME_SCALE 2)
endif()

add_library(zelo::gtest STATIC IMPORTED GLOBAL)
set_target_properties(zelo::gtest PROPERTIES
  IMPORTED_LOCATION "${ZELO_DEPS}/lib/libgtest.a"
  INTERFACE_INCLUDE_DIRECTORIES "${ZELO_DEPS}/include")
add_library(zelo::gtest_main STATIC IMPORTED GLOBAL)
set_target_properties(zelo::gtest_main PROPERTIES
  IMPORTED_LOCATION "${ZELO_DEPS}/lib/libgtest_main.a"
  INTERFACE_LINK_LIBRARIES zelo::gtest)
add_library(zelo::gmock STATIC IMPORTED GLOBAL)
set_target_properties(zelo::gmock PROPERTIES
  IMPORTED_LOCATION "${ZELO_DEPS}/lib/libgmock.a"
  INTERFACE_LINK_LIBRARIES zelo::gtest)

# zelo_add_test(name SOURCES ... [LIBS ...] [MAIN] [SERIAL] [ABI]) builds
# tests-bin/<name>.exe and registers it. MAIN means the sources bring their own main (GUI
# tests that need a message loop or an application object); otherwise GoogleTest's main is
# linked. SERIAL runs the program alone: it drives the real pointer, keyboard or focus of the
# shared display, which another program's windows would otherwise catch. ABI labels a program
# whose behaviour depends on the binary interface (calling conventions, pointer sizes,
# packing, exports, COM, exception and crash handling): the README's test command always
# runs these in the 32-bit build too.
function(zelo_add_test name)
  cmake_parse_arguments(T "MAIN;SERIAL;ABI" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZELO_TEST_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  if(T_MAIN)
    target_link_libraries(${name} PRIVATE zelo::gtest)
  else()
    target_link_libraries(${name} PRIVATE zelo::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE ZELO_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # SHARDS n: a long program runs as n ctest entries side by side (name, name_2, ...), each
  # running its share of the tests through GoogleTest's sharding.
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test ${name})
    set(shardEnvironment "")
    if(T_SHARDS GREATER 1)
      set(shardEnvironment ";GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}")
      if(shard GREATER 0)
        math(EXPR number "${shard} + 1")
        set(test ${name}_${number})
      endif()
    endif()
    add_test(NAME ${test}
      COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh" "$<TARGET_FILE:${name}>" --gtest_color=no
      WORKING_DIRECTORY "${ZELO_TEST_DIR}")
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "WINEPREFIX=${ZELO_WINEPREFIX};ZELO_WINE_UNMANAGED=1;ZELO_STAGE=${ZELO_TEST_STAGE};ZELO_WINE_BITS=${ZELO_TEST_WINE_BITS};WKE_RENDERER_TIME_SCALE=${ZELO_TEST_RENDERER_TIME_SCALE};ZELO_WINE_NO_DEBUGGER=1${shardEnvironment}"
      TIMEOUT ${ZELO_TEST_TIMEOUT})
    # Every test runs on the stage's copy (fixture "stage" in tests/CMakeLists.txt), so the check
    # of the stage comes after the last of them. Added once the folder's build file has run:
    # a set_tests_properties there would replace the property.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL set_property TEST [[${test}]] APPEND PROPERTY FIXTURES_REQUIRED stage)")
    if(T_SERIAL)
      set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(T_ABI)
      set_tests_properties(${test} PROPERTIES LABELS abi)
    endif()
  endforeach()
endfunction()
