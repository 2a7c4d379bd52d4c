# The loadable module: one file named after the class, exporting only its
# setup function, needing nothing at run time but the host and the C library.

if(WIN32)
  set(QUORFEL_MODULE_SUFFIX ".dll")
elseif(APPLE)
  set(QUORFEL_MODULE_SUFFIX ".pd_darwin")
else()
  set(QUORFEL_MODULE_SUFFIX ".pd_linux")
endif()

add_library(quorfel MODULE ${PROJECT_SOURCE_DIR}/src/quorfel.cpp)
target_include_directories(quorfel PRIVATE ${PROJECT_SOURCE_DIR}/host ${PROJECT_SOURCE_DIR}/src)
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
elseif(NOT APPLE)
  # The host's functions stay unresolved until the host loads the module;
  # the version script keeps everything but the setup function local.
  target_link_options(quorfel PRIVATE
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/quorfel.map")
  set_property(TARGET quorfel APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/quorfel.map")
endif()
