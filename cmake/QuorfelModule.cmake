# The module's sources, built two ways: the loadable module, one file named
# after the class, exporting only its setup function, needing nothing at run
# time but the host and the C library; and the static library
# quorfel::static (libquorfel.a) for hosts that link it in.

# What every build of the module's sources shares, the loadable file and the
# static library alike: the one source list, the host's header, no C++
# runtime and nothing visible but the setup function.
set(QUORFEL_SOURCES ${PROJECT_SOURCE_DIR}/src/quorfel.cpp)
function(quorfel_module_sources target)
  target_sources(${target} PRIVATE ${QUORFEL_SOURCES})
  # The host's header comes first, so that one named by PD_SOURCES_PATH wins
  # over ours beside quorfel.h.
  target_include_directories(${target} PRIVATE ${QUORFEL_HOST_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${target} PRIVATE quorfel-formatter)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    # Linking with the C driver keeps the C++ runtime out.
    LINKER_LANGUAGE C)
  # The host's interface takes methods as untyped function pointers, so the
  # casts that registration needs are expected.
  target_compile_options(${target} PRIVATE -Wno-cast-function-type -fno-exceptions -fno-rtti)
endfunction()

# The static library, for hosts that link their objects in: apps on the
# embeddable host library, plugin hosts (hence position-independent code, for
# a plugin that is itself a shared library) and web hosts.
add_library(quorfel-static STATIC)
quorfel_module_sources(quorfel-static)
set_target_properties(quorfel-static PROPERTIES
  OUTPUT_NAME quorfel
  POSITION_INDEPENDENT_CODE ON
  ARCHIVE_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
# Whatever links it gets quorfel.h and the host's header the library was
# built with, in the same order, and reads that header with the library's
# float size.
target_include_directories(quorfel-static INTERFACE ${QUORFEL_HOST_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(quorfel-static INTERFACE PD_FLOATSIZE=${PD_FLOATSIZE})
add_library(quorfel::static ALIAS quorfel-static)

# Web hosts load no module files.
if(EMSCRIPTEN OR NOT QUORFEL_TOP_LEVEL)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/QuorfelModuleName.cmake)
# 32-bit ARM, whose module file brings its own run-time helpers.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QUORFEL_ARM32 ON)
else()
  set(QUORFEL_ARM32 OFF)
endif()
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

add_library(quorfel MODULE)
quorfel_module_sources(quorfel)
set_target_properties(quorfel PROPERTIES
  PREFIX ""
  SUFFIX "${QUORFEL_MODULE_SUFFIX}"
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/QuorfelWindows.cmake)
elseif(APPLE)
  # CMake links a MODULE library as a bundle (what dlopen takes) here; the
  # host's functions, named one by one, are looked up when the host loads
  # it, and any other name missing fails the link.
  set_target_properties(quorfel PROPERTIES OSX_ARCHITECTURES "${QUORFEL_MODULE_ARCHITECTURES}")
  target_link_options(quorfel PRIVATE -Wl,-exported_symbol,_quorfel_setup -Wl,-dead_strip)
  # The host's functions are those that cmake/pd.def names.
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/pd.def quorfel_host_functions REGEX "^[ \t]+[a-z_0-9]+$")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/pd.def)
  foreach(name IN LISTS quorfel_host_functions)
    string(STRIP "${name}" name)
    if(name STREQUAL "class_new" AND PD_FLOATSIZE EQUAL 64)
      set(name class_new64)
    endif()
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
  if(QUORFEL_ARM32)
    # The start files and the compiler's library of the usual 32-bit ARM
    # toolchains are ARMv7 Thumb-2 code, which the ARMv6 boards cannot run:
    # the module file links without them and brings its own division
    # helpers. It has no constructors or destructors for start files to run.
    target_sources(quorfel PRIVATE ${PROJECT_SOURCE_DIR}/src/quorfel_arm_division.cpp)
    target_link_options(quorfel PRIVATE -nostartfiles -nodefaultlibs)
    target_link_libraries(quorfel PRIVATE c)
  endif()
endif()
