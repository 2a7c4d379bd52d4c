# The loadable module: one file named after the class, exporting only its
# setup function, needing nothing at run time but the host and the C library.

include(${CMAKE_CURRENT_LIST_DIR}/QuorfelModuleName.cmake)
if(APPLE AND NOT CMAKE_OSX_ARCHITECTURES)
  # One universal file for both kinds of Mac.
  set(QUORFEL_MODULE_ARCHITECTURES x86_64 arm64)
else()
  set(QUORFEL_MODULE_ARCHITECTURES ${CMAKE_OSX_ARCHITECTURES})
endif()
if(APPLE)
  set(quorfel_cpus ${QUORFEL_MODULE_ARCHITECTURES})
else()
  set(quorfel_cpus ${CMAKE_SYSTEM_PROCESSOR})
endif()
quorfel_module_suffix(QUORFEL_MODULE_SUFFIX "${CMAKE_SYSTEM_NAME}" "${quorfel_cpus}"
  "${PD_FLOATSIZE}" "${PD_EXTENSION}")

add_library(quorfel MODULE ${PROJECT_SOURCE_DIR}/src/quorfel.cpp)
target_include_directories(quorfel PRIVATE ${QUORFEL_HOST_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/src)
set_target_properties(quorfel PROPERTIES
  PREFIX ""
  SUFFIX "${QUORFEL_MODULE_SUFFIX}"
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  # Linking with the C driver keeps the C++ runtime out of the module.
  LINKER_LANGUAGE C)
# The host's interface takes methods as untyped function pointers, so the
# casts that registration needs are expected.
target_compile_options(quorfel PRIVATE -Wall -Wextra -Wno-cast-function-type
  -fno-exceptions -fno-rtti)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/QuorfelWindows.cmake)
elseif(APPLE)
  # CMake links a MODULE library as a bundle (what dlopen takes) here; the
  # host's functions, named one by one, are looked up when the host loads
  # it, and any other name missing fails the link.
  set_target_properties(quorfel PROPERTIES OSX_ARCHITECTURES "${QUORFEL_MODULE_ARCHITECTURES}")
  if(PD_FLOATSIZE EQUAL 64)
    set(quorfel_class_new class_new64)
  else()
    set(quorfel_class_new class_new)
  endif()
  target_link_options(quorfel PRIVATE -Wl,-exported_symbol,_quorfel_setup -Wl,-dead_strip)
  foreach(name gensym ${quorfel_class_new} class_doaddfloat class_addsymbol pd_new
      outlet_new outlet_symbol s_symbol)
    target_link_options(quorfel PRIVATE "-Wl,-U,_${name}")
  endforeach()
else()
  # The host's functions stay unresolved until the host loads the module;
  # the version script keeps everything but the setup function local.
  # CMake still names the C++ runtime for a target with C++ sources;
  # --as-needed drops it, since nothing in the module uses it.
  target_link_options(quorfel PRIVATE -Wl,--as-needed
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/quorfel.map")
  set_property(TARGET quorfel APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/quorfel.map")
endif()
