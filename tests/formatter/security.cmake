# Tests that no format text and no symbol can make the formatter misbehave:
# reads that stop at the terminating zero, every short format, and the
# classifier that decides where glibc's result is the expected one.
add_executable(quorfel-security-test
  ${CMAKE_CURRENT_LIST_DIR}/format_page_edge_test.cpp ${CMAKE_CURRENT_LIST_DIR}/format_exhaustive_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/well_defined_test.cpp)
target_link_libraries(quorfel-security-test PRIVATE quorfel-formatter-call GTest::gtest_main)
gtest_discover_tests(quorfel-security-test PROPERTIES LABELS formatter)
