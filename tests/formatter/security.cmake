# Tests that no format text and no symbol can make the formatter misbehave:
# reads that stop at the terminating zero, every short format, and the
# classifier that decides where glibc's result is the expected one.
add_executable(format_security_test
  formatter/format_page_edge_test.cpp formatter/format_exhaustive_test.cpp
  formatter/well_defined_test.cpp)
target_include_directories(format_security_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(format_security_test PRIVATE -Wall -Wextra)
target_link_libraries(format_security_test PRIVATE formatter_call GTest::gtest_main)
gtest_discover_tests(format_security_test)
