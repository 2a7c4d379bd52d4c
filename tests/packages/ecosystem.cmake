# Tests of the module's place in the host's ecosystem: file names, the
# users' README, install, building against another host header, and the
# help patch as the host draws it.
add_test(NAME module_name
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/module_name_test.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME package_readme
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_readme_test.sh ${PROJECT_SOURCE_DIR})
add_test(NAME loading_check
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/loading_check_test.py ${PROJECT_SOURCE_DIR}/docs/loading.md)
set_tests_properties(module_name package_readme loading_check PROPERTIES LABELS package)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME install
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PD_FLOATSIZE})
  add_test(NAME pd_sources_path
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pd_sources_path_test.sh ${PROJECT_SOURCE_DIR} ${PD_FLOATSIZE})
  set_tests_properties(install pd_sources_path PROPERTIES LABELS "package;slow")
endif()

# The help patch as the host lays it out at font size 12: no box over another
# or outside the window, drawn as docs/help-patch.png is.
if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME help_patch_layout_packages
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/install-packages python3-pil fonts-dejavu-core)
  set_tests_properties(help_patch_layout_packages PROPERTIES FIXTURES_SETUP pillow LABELS package)
  add_test(NAME help_patch_layout
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/help-patch-layout draw
      ${PROJECT_SOURCE_DIR}/quorfel-help.pd ${CMAKE_CURRENT_BINARY_DIR}/help-patch.png)
  set_tests_properties(help_patch_layout PROPERTIES FIXTURES_REQUIRED pillow LABELS package)
endif()
