# Tests of the module's place in the host's ecosystem: the help patch run in
# the stand-in host, the patch reader, file names, install, and building
# against another host header.
add_test(NAME module_name
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/module_name_test.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME package_readme
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_readme_test.sh ${PROJECT_SOURCE_DIR})
add_test(NAME loading_check
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/loading_check_test.py ${PROJECT_SOURCE_DIR}/docs/loading.md)

add_executable(patch_file_test ${CMAKE_CURRENT_LIST_DIR}/../host/patch_file_test.cpp)
target_link_libraries(patch_file_test PRIVATE patch_file GTest::gtest_main)
target_compile_definitions(patch_file_test PRIVATE
  QUORFEL_HELP_PATCH="${PROJECT_SOURCE_DIR}/quorfel-help.pd")
target_compile_options(patch_file_test PRIVATE -Wall -Wextra)
# Parameters are structs; their bytes would make unstable test names.
gtest_discover_tests(patch_file_test NO_PRETTY_VALUES)

if(NOT WIN32)
  add_test(NAME help_patch
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../host/help_patch_test.sh $<TARGET_FILE:quorfel-run>
      ${PROJECT_SOURCE_DIR}/quorfel-help.pd ${CMAKE_CURRENT_LIST_DIR}/../host/help_patch.expected
      ${PROJECT_VERSION})
  add_test(NAME patch_run
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../host/patch_run_test.sh $<TARGET_FILE:quorfel-run>
      ${CMAKE_CURRENT_LIST_DIR}/../host/patches ${PD_FLOATSIZE})
  add_test(NAME patch_garbage
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../host/patch_garbage_test.sh $<TARGET_FILE:quorfel-run>
      ${PROJECT_SOURCE_DIR}/quorfel-help.pd)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME install
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PD_FLOATSIZE})
  add_test(NAME pd_sources_path
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pd_sources_path_test.sh ${PROJECT_SOURCE_DIR} ${PD_FLOATSIZE})
endif()

# The help patch as the host lays it out at font size 12: no box over another
# or outside the window, drawn as docs/help-patch.png is.
if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME help_patch_layout_packages
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/install-packages python3-pil fonts-dejavu-core)
  set_tests_properties(help_patch_layout_packages PROPERTIES FIXTURES_SETUP pillow)
  add_test(NAME help_patch_layout
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/help-patch-layout draw
      ${PROJECT_SOURCE_DIR}/quorfel-help.pd ${CMAKE_CURRENT_BINARY_DIR}/help-patch.png)
  set_tests_properties(help_patch_layout PROPERTIES FIXTURES_REQUIRED pillow)
endif()

# The fuzzer's seeds, made from the case table and kept in the repository.
add_executable(make_corpus ${PROJECT_SOURCE_DIR}/fuzz/make_corpus.cpp)
target_include_directories(make_corpus PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR}/../formatter
  ${PROJECT_SOURCE_DIR}/bench)
target_compile_options(make_corpus PRIVATE -Wall -Wextra)
add_test(NAME fuzz_corpus
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../fuzz_corpus_test.sh $<TARGET_FILE:make_corpus>
    ${CMAKE_CURRENT_LIST_DIR}/../cases.tsv ${PROJECT_SOURCE_DIR}/fuzz/corpus)
