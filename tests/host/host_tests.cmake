# Tests of the stand-in host with the module loaded into it, of quorfel-run,
# and of what the module file exports and needs.

# A module of the tests' own, built as the host loads one, into modules/.
function(quorfel_test_module target name source)
  add_library(${target} MODULE ${CMAKE_CURRENT_LIST_DIR}/${source})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/modules"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/modules")
endfunction()

foreach(name noclass nosetup)
  quorfel_test_module(quorfel-test-module-${name} ${name} noclass_module.c)
endforeach()

add_executable(quorfel-host-test ${CMAKE_CURRENT_LIST_DIR}/host_test.cpp)

# Linux modules may leave the host's functions unresolved until they load,
# so one built for the other precision links here without that host.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  if(PD_FLOATSIZE EQUAL 64)
    set(other_floatsize 32)
  else()
    set(other_floatsize 64)
  endif()
  quorfel_test_module(quorfel-test-module-otherfloat otherfloat other_precision_module.c)
  target_compile_definitions(quorfel-test-module-otherfloat PRIVATE OTHER_FLOATSIZE=${other_floatsize})
  target_compile_definitions(quorfel-host-test PRIVATE
    "OTHER_PRECISION_MODULE_PATH=\"$<TARGET_FILE:quorfel-test-module-otherfloat>\"")
  add_dependencies(quorfel-host-test quorfel-test-module-otherfloat)
endif()
target_link_libraries(quorfel-host-test PRIVATE quorfel-host quorfel-formatter GTest::gtest_main)
target_compile_definitions(quorfel-host-test PRIVATE
  "QUORFEL_MODULE_PATH=\"$<TARGET_FILE:quorfel>\""
  "NOCLASS_MODULE_PATH=\"$<TARGET_FILE:quorfel-test-module-noclass>\""
  "NOSETUP_MODULE_PATH=\"$<TARGET_FILE:quorfel-test-module-nosetup>\""
  "NOT_A_MODULE_PATH=\"${CMAKE_CURRENT_LIST_FILE}\"")
add_dependencies(quorfel-host-test quorfel quorfel-test-module-noclass quorfel-test-module-nosetup)
gtest_discover_tests(quorfel-host-test DISCOVERY_MODE PRE_TEST PROPERTIES LABELS host)

if(NOT WIN32)
  add_test(NAME quorfel_run
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/quorfel_run_test.sh
      $<TARGET_FILE:quorfel-run> $<TARGET_FILE:quorfel> $<TARGET_FILE:quorfel-test-module-nosetup>)
  set_tests_properties(quorfel_run PROPERTIES LABELS host)
endif()

# What the module file takes from the host: checked on ours, and shown to
# refuse a module that takes a host variable.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(symbols_test ${CMAKE_CURRENT_LIST_DIR}/../packages/module_symbols_test.sh)
  add_test(NAME module_symbols
    COMMAND bash ${symbols_test} ${CMAKE_NM} ${CMAKE_READELF} $<TARGET_FILE:quorfel> ${PD_FLOATSIZE})
  quorfel_test_module(quorfel-test-module-variable variable host_variable_module.c)
  add_test(NAME module_symbols_refuses_host_variable
    COMMAND bash ${symbols_test} ${CMAKE_NM} ${CMAKE_READELF} $<TARGET_FILE:quorfel-test-module-variable>
      ${PD_FLOATSIZE})
  set_tests_properties(module_symbols_refuses_host_variable PROPERTIES
    PASS_REGULAR_EXPRESSION "FAIL: takes from the host what is not one of its functions: s_symbol\n")
  set_tests_properties(module_symbols module_symbols_refuses_host_variable PROPERTIES LABELS package)
endif()
