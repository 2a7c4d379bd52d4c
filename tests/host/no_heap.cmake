# The no-heap test: its own binary, since it replaces the allocator.  The
# counting hooks hand on to glibc's allocator, so it runs on Linux only.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_executable(no_heap_test ${CMAKE_CURRENT_LIST_DIR}/no_heap_test.cpp)
  target_include_directories(no_heap_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(no_heap_test PRIVATE -Wall -Wextra -Wno-cast-function-type)
  target_compile_definitions(no_heap_test PRIVATE
    "QUORFEL_MODULE_PATH=\"$<TARGET_FILE:quorfel>\""
    "QUORFEL_CASES_PATH=\"${CMAKE_CURRENT_LIST_DIR}/../cases.tsv\"")
  target_link_libraries(no_heap_test PRIVATE pd formatter_call GTest::gtest_main)
  add_dependencies(no_heap_test quorfel)
  gtest_discover_tests(no_heap_test DISCOVERY_MODE PRE_TEST)
endif()
