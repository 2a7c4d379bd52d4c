# The patch reader, and patches run in quorfel-run: the help patch, the
# patches of patches/ and the help patch cut and garbled.
add_executable(quorfel-patch-file-test ${CMAKE_CURRENT_LIST_DIR}/patch_file_test.cpp)
target_link_libraries(quorfel-patch-file-test PRIVATE quorfel-patch-file quorfel-formatter GTest::gtest_main)
target_compile_definitions(quorfel-patch-file-test PRIVATE
  QUORFEL_HELP_PATCH="${PROJECT_SOURCE_DIR}/quorfel-help.pd")
# Parameters are structs; their bytes would make unstable test names.
gtest_discover_tests(quorfel-patch-file-test NO_PRETTY_VALUES PROPERTIES LABELS host)

if(NOT WIN32)
  add_test(NAME help_patch
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/help_patch_test.sh $<TARGET_FILE:quorfel-run>
      ${PROJECT_SOURCE_DIR}/quorfel-help.pd ${CMAKE_CURRENT_LIST_DIR}/help_patch.expected
      ${PROJECT_VERSION})
  add_test(NAME patch_run
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/patch_run_test.sh $<TARGET_FILE:quorfel-run>
      ${CMAKE_CURRENT_LIST_DIR}/patches ${PD_FLOATSIZE})
  add_test(NAME patch_garbage
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/patch_garbage_test.sh $<TARGET_FILE:quorfel-run>
      ${PROJECT_SOURCE_DIR}/quorfel-help.pd)
  set_tests_properties(help_patch patch_run PROPERTIES LABELS host)
  set_tests_properties(patch_garbage PROPERTIES LABELS "host;slow")
endif()
