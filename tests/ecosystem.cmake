# Tests of the module's place in the host's ecosystem: file names, install,
# building against another host header.
add_test(NAME module_name
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_SOURCE_DIR}/module_name_test.cmake)
add_test(NAME install
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PD_FLOATSIZE})
add_test(NAME pd_sources_path
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/pd_sources_path_test.sh ${PROJECT_SOURCE_DIR} ${PD_FLOATSIZE})
