# Helpers that keep the per-folder CMake files short.

# hl_sources(<out-var> <dir>): the .cpp files of <dir> (not recursive), tests excluded.
function(hl_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER all EXCLUDE REGEX "_test\\.cpp$")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# The environment of the test programs (leaks checked, the sources at hand) and of
# the scripted runs (no leak check); under both an abort prints its stack.
set(HL_TEST_ENVIRONMENT
    "HL_SOURCE_DIR=${PROJECT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1:handle_abort=1;UBSAN_OPTIONS=print_stacktrace=1")
set(HL_SCRIPT_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:handle_abort=1")

# hl_folder_tests(<dir> LIBS <targets...>): one GoogleTest executable for the
# *_test.cpp files of <dir>, registered with CTest under the folder's path.
function(hl_folder_tests dir)
  if(NOT HL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REPLACE "/" "_" name "${rel}")
  set(exe ${name}_test)
  add_executable(${exe} ${tests})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} kit_testing GTest::gtest GTest::gmock)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${rel} COMMAND ${exe})
  set_tests_properties(${rel} PROPERTIES
    ENVIRONMENT "${HL_TEST_ENVIRONMENT}"
    TIMEOUT 600)
endfunction()
