# quorfel-cases: the case table through the module as a host runs it.  It
# needs no test framework, so cross builds have it too, and ctest runs it
# under the toolchain's emulator (wine, qemu).  Built on the library
# quorfel-host it loads the module file; built on quorfel-host-linked
# (quorfel-cases-linked, and
# quorfel-cases itself under Emscripten) it has the module linked in and
# also runs several host instances at once.  On 32-bit ARM Linux,
# quorfel-cases-armv6 runs the table on the module's own objects with
# nothing else, for ARMv6 cores, whose system's C library it cannot use;
# quorfel-arm-division-test checks the module's own division helpers.

# Labelled host, or platform where the build is for another system.
if(CMAKE_CROSSCOMPILING)
  set(cases_label platform)
else()
  set(cases_label host)
endif()

if(TARGET quorfel-host)
  add_executable(quorfel-cases ${CMAKE_CURRENT_LIST_DIR}/case_runner.cpp)
  target_link_libraries(quorfel-cases PRIVATE quorfel-host quorfel-formatter)
  target_include_directories(quorfel-cases PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../formatter)
  set_target_properties(quorfel-cases PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
  add_dependencies(quorfel-cases quorfel)
  add_test(NAME quorfel_cases
    COMMAND quorfel-cases $<TARGET_FILE:quorfel> ${CMAKE_CURRENT_LIST_DIR}/../cases.tsv)
  set_tests_properties(quorfel_cases PROPERTIES LABELS ${cases_label})
  set(quorfel_linked_cases quorfel-cases-linked)
else()
  set(quorfel_linked_cases quorfel-cases)
endif()

if(TARGET quorfel-host-linked)
  add_executable(${quorfel_linked_cases} ${CMAKE_CURRENT_LIST_DIR}/case_runner.cpp)
  quorfel_linked_program(${quorfel_linked_cases})
  target_include_directories(${quorfel_linked_cases} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../formatter)
  target_link_libraries(${quorfel_linked_cases} PRIVATE quorfel-formatter)
  add_test(NAME quorfel_cases_linked
    COMMAND ${quorfel_linked_cases} quorfel ${CMAKE_CURRENT_LIST_DIR}/../cases.tsv)
  set_tests_properties(quorfel_cases_linked PROPERTIES LABELS ${cases_label})
  # Web hosts built without threads run one instance.
  if(NOT EMSCRIPTEN)
    find_package(Threads REQUIRED)
    target_link_libraries(${quorfel_linked_cases} PRIVATE Threads::Threads)
    target_compile_definitions(${quorfel_linked_cases} PRIVATE QUORFEL_CASES_INSTANCES)
    add_test(NAME quorfel_cases_instances
      COMMAND ${quorfel_linked_cases} --instances 4 quorfel ${CMAKE_CURRENT_LIST_DIR}/../cases.tsv)
    # Instances that share what they should not can corrupt it and never end.
    set_tests_properties(quorfel_cases_instances PROPERTIES TIMEOUT 60 LABELS ${cases_label})
  endif()
endif()

if(QUORFEL_ARM32 AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_executable(quorfel-cases-armv6 ${CMAKE_CURRENT_LIST_DIR}/../platforms/armv6_case_runner.cpp $<TARGET_OBJECTS:quorfel>)
  target_include_directories(quorfel-cases-armv6 PRIVATE ${QUORFEL_HOST_INCLUDE_DIR})
  # Its own memory functions must not become calls to themselves.
  target_link_libraries(quorfel-cases-armv6 PRIVATE quorfel-formatter)
  target_compile_options(quorfel-cases-armv6 PRIVATE -Wno-cast-function-type
    -ffreestanding -fno-tree-loop-distribute-patterns -fno-exceptions -fno-rtti -fno-stack-protector)
  target_link_options(quorfel-cases-armv6 PRIVATE -nostdlib -static)
  set_target_properties(quorfel-cases-armv6 PROPERTIES
    LINKER_LANGUAGE C
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
endif()

# The module's division for 32-bit ARM, called by name in every build that
# runs its own programs, so that the native suite checks it; on 32-bit ARM
# Linux linked without the compiler's library, so that every / and % there
# is a call to the module's helpers as well.
if(NOT CMAKE_CROSSCOMPILING OR (QUORFEL_ARM32 AND CMAKE_SYSTEM_NAME STREQUAL "Linux"))
  add_executable(quorfel-arm-division-test ${CMAKE_CURRENT_LIST_DIR}/../platforms/arm_division_test.cpp
    ${PROJECT_SOURCE_DIR}/src/quorfel_arm_division.cpp)
  target_link_libraries(quorfel-arm-division-test PRIVATE quorfel-formatter)
  target_compile_options(quorfel-arm-division-test PRIVATE -fno-exceptions -fno-rtti)
  set_target_properties(quorfel-arm-division-test PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  if(QUORFEL_ARM32)
    target_link_options(quorfel-arm-division-test PRIVATE -nodefaultlibs)
    target_link_libraries(quorfel-arm-division-test PRIVATE c)
    set_target_properties(quorfel-arm-division-test PROPERTIES LINKER_LANGUAGE C)
  endif()
  add_test(NAME quorfel_arm_division COMMAND quorfel-arm-division-test)
  set_tests_properties(quorfel_arm_division PROPERTIES LABELS ${cases_label})
endif()
