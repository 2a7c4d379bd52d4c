# `cmake --install` puts the module, under every name its hosts look for,
# with the help patch, the users' README, CHANGELOG and LICENSE into a
# quorfel/ folder where the host's users keep their objects. The package is
# made of exactly these files, one install per platform and float size.
#
# That folder is PD_LIB_DIR/quorfel when PD_LIB_DIR is given; otherwise it
# lies under the install prefix (CMAKE_INSTALL_PREFIX, or --prefix of
# cmake --install): PREFIX/lib/pd-externals/quorfel, with the prefix
# /usr/local by default; on macOS and Windows, where the objects folder is
# the user's own and no lib tree, PREFIX/quorfel with ~/Library/Pd and
# %AppData%\Pd as the default prefix.  Its last line says where the folder
# went, and how to make hosts look there if they do not.

set(PD_LIB_DIR "" CACHE PATH "Folder that receives the quorfel/ folder on install, in place of one under the install prefix")
# Build folders configured when PD_LIB_DIR had this default keep it in their
# cache; it gives way to the prefix, as the default it was.
if(PD_LIB_DIR STREQUAL "/usr/local/lib/pd-externals" AND NOT WIN32 AND NOT APPLE)
  set_property(CACHE PD_LIB_DIR PROPERTY VALUE "")
endif()

if(NOT PD_LIB_DIR STREQUAL "")
  set(quorfel_install_dir "${PD_LIB_DIR}/quorfel")
elseif(WIN32 OR APPLE)
  if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    if(WIN32)
      file(TO_CMAKE_PATH "$ENV{APPDATA}/Pd" quorfel_user_dir)
    else()
      set(quorfel_user_dir "$ENV{HOME}/Library/Pd")
    endif()
    set(CMAKE_INSTALL_PREFIX "${quorfel_user_dir}" CACHE PATH "Install path prefix" FORCE)
  endif()
  set(quorfel_install_dir quorfel)
else()
  set(quorfel_install_dir lib/pd-externals/quorfel)
endif()

quorfel_install_names(quorfel_names "${CMAKE_SYSTEM_NAME}" "${quorfel_cpus}" "${PD_FLOATSIZE}" "${PD_EXTENSION}")
foreach(name IN LISTS quorfel_names)
  install(PROGRAMS $<TARGET_FILE:quorfel> DESTINATION "${quorfel_install_dir}" RENAME "${name}")
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/QuorfelUserReadme.cmake)
quorfel_build_cpu(quorfel_cpu "${quorfel_cpus}")
set(quorfel_build "${CMAKE_SYSTEM_NAME}:${quorfel_cpu}:${PD_FLOATSIZE}")
if(NOT PD_EXTENSION STREQUAL "")
  string(APPEND quorfel_build ":${quorfel_names}")
endif()
quorfel_user_readme("${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}" "${CMAKE_BINARY_DIR}/README.md" "${quorfel_build}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/README-package.md)
install(FILES
  ${PROJECT_SOURCE_DIR}/quorfel-help.pd
  ${CMAKE_BINARY_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION "${quorfel_install_dir}")
install(CODE "include(\"${CMAKE_CURRENT_LIST_DIR}/QuorfelHostFolders.cmake\")
  quorfel_install_summary(\"${CMAKE_SYSTEM_NAME}\" \"${quorfel_install_dir}\")")
