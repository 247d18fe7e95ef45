# The lint label: checks that read the sources rather than run them.
find_package(Python3 COMPONENTS Interpreter)

# Fails when a C++ file of the project is not formatted as .clang-format says.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(CLANG_FORMAT)
  add_test(NAME clang_format_check
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-format ${CLANG_FORMAT}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(clang_format_check PROPERTIES LABELS "lint")
endif()

if(Python3_Interpreter_FOUND)
  # The modules of src/core include each other one way only.
  add_test(NAME core_include_graph COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/include_graph)
  set_tests_properties(core_include_graph PROPERTIES LABELS "lint")
endif()
