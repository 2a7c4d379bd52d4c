# One out-of-line copy of the formatter for every test that calls it.
add_library(quorfel-formatter-call STATIC ${CMAKE_CURRENT_LIST_DIR}/formatter_call.cpp)
target_include_directories(quorfel-formatter-call PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorfel-formatter-call PUBLIC quorfel-formatter)

add_executable(quorfel-format-test
  ${CMAKE_CURRENT_LIST_DIR}/format_cases_test.cpp ${CMAKE_CURRENT_LIST_DIR}/format_differential_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_float_exact_test.cpp ${CMAKE_CURRENT_LIST_DIR}/format_agreement_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_cut_test.cpp)
target_compile_definitions(quorfel-format-test PRIVATE
  QUORFEL_CASES_PATH="${CMAKE_CURRENT_LIST_DIR}/../cases.tsv")
target_link_libraries(quorfel-format-test PRIVATE quorfel-formatter-call GTest::gtest_main)
# Parameters are structs; their bytes would make unstable test names.
gtest_discover_tests(quorfel-format-test NO_PRETTY_VALUES PROPERTIES LABELS formatter)

# The table of powers of ten is what its generator writes.
add_test(NAME powers_of_ten_table
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/make-powers-of-ten --check)
set_tests_properties(powers_of_ten_table PROPERTIES LABELS formatter)
