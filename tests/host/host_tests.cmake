# Tests of the stand-in host with the module loaded into it, of quorfel-run,
# and of what the module file exports and needs.

find_package(GTest REQUIRED)
include(GoogleTest)

foreach(name noclass nosetup)
  add_library(host_test_${name} MODULE ${CMAKE_CURRENT_LIST_DIR}/noclass_module.c)
  set_target_properties(host_test_${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/modules"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/modules")
endforeach()

add_executable(host_test ${CMAKE_CURRENT_LIST_DIR}/host_test.cpp)

# Linux modules may leave the host's functions unresolved until they load,
# so one built for the other precision links here without that host.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  if(PD_FLOATSIZE EQUAL 64)
    set(other_floatsize 32)
  else()
    set(other_floatsize 64)
  endif()
  add_library(host_test_otherfloat MODULE ${CMAKE_CURRENT_LIST_DIR}/other_precision_module.c)
  target_include_directories(host_test_otherfloat PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_compile_definitions(host_test_otherfloat PRIVATE OTHER_FLOATSIZE=${other_floatsize})
  set_target_properties(host_test_otherfloat PROPERTIES
    PREFIX ""
    OUTPUT_NAME otherfloat
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/modules")
  target_compile_definitions(host_test PRIVATE
    "OTHER_PRECISION_MODULE_PATH=\"$<TARGET_FILE:host_test_otherfloat>\"")
  add_dependencies(host_test host_test_otherfloat)
endif()
target_link_libraries(host_test PRIVATE pd GTest::gtest_main)
target_compile_definitions(host_test PRIVATE
  "QUORFEL_MODULE_PATH=\"$<TARGET_FILE:quorfel>\""
  "NOCLASS_MODULE_PATH=\"$<TARGET_FILE:host_test_noclass>\""
  "NOSETUP_MODULE_PATH=\"$<TARGET_FILE:host_test_nosetup>\""
  "NOT_A_MODULE_PATH=\"${CMAKE_CURRENT_LIST_FILE}\"")
target_compile_options(host_test PRIVATE -Wall -Wextra)
add_dependencies(host_test quorfel host_test_noclass host_test_nosetup)
gtest_discover_tests(host_test DISCOVERY_MODE PRE_TEST)

if(NOT WIN32)
  add_test(NAME quorfel_run
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/quorfel_run_test.sh
      $<TARGET_FILE:quorfel-run> $<TARGET_FILE:quorfel> $<TARGET_FILE:host_test_nosetup>)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME module_symbols
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../packages/module_symbols_test.sh
      ${CMAKE_NM} ${CMAKE_READELF} $<TARGET_FILE:quorfel> ${PD_FLOATSIZE})
  # The same check on a module that takes a host variable.
  add_library(host_test_variable MODULE ${CMAKE_CURRENT_LIST_DIR}/host_variable_module.c)
  target_include_directories(host_test_variable PRIVATE ${PROJECT_SOURCE_DIR}/include)
  set_target_properties(host_test_variable PROPERTIES
    PREFIX ""
    OUTPUT_NAME variable
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/modules")
  add_test(NAME module_symbols_refuses_host_variable
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../packages/module_symbols_test.sh
      ${CMAKE_NM} ${CMAKE_READELF} $<TARGET_FILE:host_test_variable> ${PD_FLOATSIZE})
  set_tests_properties(module_symbols_refuses_host_variable PROPERTIES
    PASS_REGULAR_EXPRESSION "FAIL: takes from the host what is not one of its functions: s_symbol\n")
endif()
