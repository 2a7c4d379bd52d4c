# Which host the build is for: its float size and, optionally, the header of
# an installed host in place of our own include/m_pd.h.

set(PD_FLOATSIZE 32 CACHE STRING "Size of the host's float in bits: 32, or 64 for the double-precision host")
set_property(CACHE PD_FLOATSIZE PROPERTY STRINGS 32 64)
if(NOT PD_FLOATSIZE MATCHES "^(32|64)$")
  message(FATAL_ERROR "PD_FLOATSIZE must be 32 or 64, not '${PD_FLOATSIZE}'")
endif()
# Everything, the stand-in host and the tests included, agrees on the size.
add_compile_definitions(PD_FLOATSIZE=${PD_FLOATSIZE})
# The host's library on Windows, which modules link against: each precision
# has its own.
if(PD_FLOATSIZE EQUAL 64)
  set(QUORFEL_PD_LIBRARY_NAME pd64)
else()
  set(QUORFEL_PD_LIBRARY_NAME pd)
endif()

set(PD_SOURCES_PATH "" CACHE PATH "Folder holding the m_pd.h of an installed host; empty for our own include/m_pd.h")
if(PD_SOURCES_PATH)
  get_filename_component(QUORFEL_HOST_INCLUDE_DIR "${PD_SOURCES_PATH}" ABSOLUTE)
  if(NOT EXISTS "${QUORFEL_HOST_INCLUDE_DIR}/m_pd.h")
    message(FATAL_ERROR "PD_SOURCES_PATH: no m_pd.h in ${QUORFEL_HOST_INCLUDE_DIR}")
  endif()
else()
  set(QUORFEL_HOST_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/include")
endif()

set(PD_EXTENSION "" CACHE STRING "Module file name after 'quorfel', e.g. .linux-amd64-32.so; empty for the default")
