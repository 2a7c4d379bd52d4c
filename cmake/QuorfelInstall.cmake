# `cmake --install` puts the module, under every name its hosts look for,
# with the help patch, the users' README, CHANGELOG and LICENSE into a
# quorfel/ folder where the host's users keep their objects. The package is
# made of exactly these files, one install per platform and float size.

if(WIN32)
  file(TO_CMAKE_PATH "$ENV{APPDATA}/Pd" quorfel_default_lib_dir)
elseif(APPLE)
  set(quorfel_default_lib_dir "$ENV{HOME}/Library/Pd")
else()
  set(quorfel_default_lib_dir /usr/local/lib/pd-externals)
endif()
set(PD_LIB_DIR "${quorfel_default_lib_dir}" CACHE PATH "Folder that receives the quorfel/ folder on install")

set(quorfel_install_dir "${PD_LIB_DIR}/quorfel")
quorfel_install_names(quorfel_names "${CMAKE_SYSTEM_NAME}" "${quorfel_cpus}" "${PD_FLOATSIZE}" "${PD_EXTENSION}")
foreach(name IN LISTS quorfel_names)
  install(PROGRAMS $<TARGET_FILE:quorfel> DESTINATION "${quorfel_install_dir}" RENAME "${name}")
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/QuorfelUserReadme.cmake)
quorfel_user_readme("${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}" "${CMAKE_BINARY_DIR}/README.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/README-package.md)
install(FILES
  ${PROJECT_SOURCE_DIR}/quorfel-help.pd
  ${CMAKE_BINARY_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION "${quorfel_install_dir}")
