# tervane_add_test(NAME SOURCES... LIBS ...): one GoogleTest executable per test file, run by CTest. LIBS
# names the libraries under test: a test links only those, so a call against the dependency direction
# fails to link.
function(tervane_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tervane_test_support GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "TERVANE_BIN_DIR=${TERVANE_BIN_DIR};QT_QPA_PLATFORM=offscreen")
endfunction()

# tervane_add_fuzzer(NAME SOURCE): a libFuzzer target (clang only).
function(tervane_add_fuzzer name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE tervane::core)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
