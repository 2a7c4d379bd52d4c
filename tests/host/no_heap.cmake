# The no-heap test: its own binary, since it replaces the allocator.  The
# counting hooks hand on to glibc's allocator, so it runs on Linux only.
# Like the symbol checks, it is about what the module file needs at run
# time, so it is labelled package, which the sanitized run leaves out (its
# hooks cannot replace an allocator that AddressSanitizer owns).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_executable(quorfel-no-heap-test ${CMAKE_CURRENT_LIST_DIR}/no_heap_test.cpp)
  target_compile_options(quorfel-no-heap-test PRIVATE -Wno-cast-function-type)
  target_compile_definitions(quorfel-no-heap-test PRIVATE
    "QUORFEL_MODULE_PATH=\"$<TARGET_FILE:quorfel>\""
    "QUORFEL_CASES_PATH=\"${CMAKE_CURRENT_LIST_DIR}/../cases.tsv\"")
  target_link_libraries(quorfel-no-heap-test PRIVATE quorfel-host quorfel-formatter-call GTest::gtest_main)
  add_dependencies(quorfel-no-heap-test quorfel)
  gtest_discover_tests(quorfel-no-heap-test DISCOVERY_MODE PRE_TEST PROPERTIES LABELS package)
endif()
