# quorfel-cases: the case table through the module file loaded into the
# stand-in host.  It needs no test framework, so cross builds have it too,
# and ctest runs it under the toolchain's emulator (wine, qemu).

add_executable(quorfel-cases ${CMAKE_CURRENT_LIST_DIR}/case_runner.cpp)
target_link_libraries(quorfel-cases PRIVATE pd)
target_compile_options(quorfel-cases PRIVATE -Wall -Wextra)
set_target_properties(quorfel-cases PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
  BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN")
add_dependencies(quorfel-cases quorfel)

add_test(NAME quorfel_cases
  COMMAND quorfel-cases $<TARGET_FILE:quorfel> ${CMAKE_CURRENT_LIST_DIR}/cases.tsv)
