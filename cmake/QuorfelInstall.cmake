# `cmake --install` puts the module with its help patch, README and LICENSE
# into a quorfel/ folder where the host's users keep their objects.

if(WIN32)
  file(TO_CMAKE_PATH "$ENV{APPDATA}/Pd" quorfel_default_lib_dir)
elseif(APPLE)
  set(quorfel_default_lib_dir "$ENV{HOME}/Library/Pd")
else()
  set(quorfel_default_lib_dir /usr/local/lib/pd-externals)
endif()
set(PD_LIB_DIR "${quorfel_default_lib_dir}" CACHE PATH "Folder that receives the quorfel/ folder on install")

set(quorfel_install_dir "${PD_LIB_DIR}/quorfel")
install(TARGETS quorfel LIBRARY DESTINATION "${quorfel_install_dir}" RUNTIME DESTINATION "${quorfel_install_dir}")
install(FILES
  ${PROJECT_SOURCE_DIR}/quorfel-help.pd
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION "${quorfel_install_dir}")
