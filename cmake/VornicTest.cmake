# One GoogleTest executable per core module: every *_test.cpp in tests/core/<module>/ goes into
# vornic_<module>_test, registered with ctest under the given labels.
# The cross build brings its own googletest (VornicDepsMingw).
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Every executable behind a test labelled "unit": the sanitizer trees build this target and nothing else.
add_custom_target(vornic_unit_tests)

function(vornic_add_core_test module)
  cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  set(target vornic_${module}_test)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE vornic_core vornic_fakes GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  vornic_warnings(${target})
  # No manifest for the core's tests in the Windows build: they run under the system's own code page, where
  # a file name handed to the system in its narrow form loses what the code page cannot spell.
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  # Under wine each of them takes seconds: one that hangs is ended soon instead of holding the run.
  set(timeout 600)
  if(CMAKE_CROSSCOMPILING)
    set(timeout 120)
  endif()
  set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${timeout}
    ENVIRONMENT "VORNIC_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if("unit" IN_LIST ARG_LABELS)
    add_dependencies(vornic_unit_tests ${target})
  endif()
endfunction()
