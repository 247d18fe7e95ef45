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
  # The modules of src/core include each other only downward, in the order src/core/module_order.txt declares,
  # and each folder of tests/core is named for the module it tests.
  add_test(NAME core_include_graph COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/include_graph)
  # The lint itself: on small trees, an upward include, a cycle and an unlisted folder fail.
  add_test(NAME core_include_graph_self_test
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lint/include_graph_test.py
                   --script ${CMAKE_SOURCE_DIR}/scripts/include_graph)
  # Each function of the core is defined in the source named like the header that declares it.
  add_test(NAME core_header_names COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_header_names)
  # No std::latch, std::barrier or semaphore: under wine MinGW's lost a wake-up.
  add_test(NAME no_latch COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_no_latch)
  set_tests_properties(core_include_graph core_include_graph_self_test core_header_names no_latch PROPERTIES LABELS "lint")

  # Compiling the core reaches no OS or Qt header; the self-test proves the check finds one.
  add_test(NAME core_os_headers_self_test
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_core_headers --self-test
                   --build-dir ${CMAKE_BINARY_DIR})
  add_test(NAME core_os_headers
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_core_headers --build-dir ${CMAKE_BINARY_DIR})
  set_tests_properties(core_os_headers_self_test core_os_headers PROPERTIES LABELS "lint" TIMEOUT 600)
endif()

if(Python3_Interpreter_FOUND)
  # The hosted Windows workflow, which no machine here runs: it parses, has the schema's shape, and names
  # only scripts and files that exist; the self-test proves broken workflows are caught.
  add_test(NAME workflows_lint COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lint_workflows.py ${CMAKE_SOURCE_DIR})
  add_test(NAME workflows_lint_self_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lint_workflows.py --self-test)
  set_tests_properties(workflows_lint workflows_lint_self_test PROPERTIES LABELS "lint")
endif()
