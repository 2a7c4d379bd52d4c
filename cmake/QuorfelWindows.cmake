# The Windows form of the module: quorfel.dll takes the host's functions and
# data from pd.dll through an import library made here from cmake/pd.def, and
# otherwise needs only msvcrt.dll and KERNEL32.dll.

set(QUORFEL_PD_DEF ${CMAKE_CURRENT_LIST_DIR}/pd.def)
set(QUORFEL_PD_DLL ${QUORFEL_PD_LIBRARY_NAME}.dll)
if(PD_FLOATSIZE EQUAL 64)
  # The double-precision host is pd64.dll and exports class_new64.
  file(READ ${QUORFEL_PD_DEF} def)
  string(REPLACE "LIBRARY pd.dll" "LIBRARY ${QUORFEL_PD_DLL}" def "${def}")
  string(REGEX REPLACE "([ \t])class_new(\r?\n)" "\\1class_new64\\2" def "${def}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORFEL_PD_DEF})
  set(QUORFEL_PD_DEF ${CMAKE_BINARY_DIR}/pd-imports/${QUORFEL_PD_LIBRARY_NAME}.def)
  # Rewritten only when it changes, so a new configure relinks nothing.
  file(CONFIGURE OUTPUT ${QUORFEL_PD_DEF} CONTENT "${def}" @ONLY)
endif()
set(QUORFEL_PD_IMPORTS ${CMAKE_BINARY_DIR}/pd-imports/lib${QUORFEL_PD_LIBRARY_NAME}.dll.a)
if(NOT CMAKE_DLLTOOL)
  message(FATAL_ERROR "dlltool is needed to make the host's import library")
endif()
add_custom_command(OUTPUT ${QUORFEL_PD_IMPORTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pd-imports
  COMMAND ${CMAKE_DLLTOOL} --input-def ${QUORFEL_PD_DEF} --dllname ${QUORFEL_PD_DLL}
          --output-lib ${QUORFEL_PD_IMPORTS}
  DEPENDS ${QUORFEL_PD_DEF}
  COMMENT "Making the import library of ${QUORFEL_PD_DLL} from its .def")
add_custom_target(quorfel_pd_imports DEPENDS ${QUORFEL_PD_IMPORTS})
add_dependencies(quorfel quorfel_pd_imports)
target_link_libraries(quorfel PRIVATE ${QUORFEL_PD_IMPORTS})

# mingw's own printf follows C99 (two exponent digits, %a, NaN and infinity
# spelled as on other systems) where msvcrt's does not; it links statically.
target_compile_definitions(quorfel PRIVATE __USE_MINGW_ANSI_STDIO=1)
# The compiler's runtime goes into the DLL rather than beside it.
target_link_options(quorfel PRIVATE -static-libgcc)
# The static C runtime parts carry debugging sections that only swell a
# released DLL.
target_link_options(quorfel PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
# Any host data would have to come through the header's dllimport marking;
# the linker refuses, rather than patching the code at load time.
target_link_options(quorfel PRIVATE -Wl,--disable-auto-import)
# No link time in the header: the same sources give the same DLL, and the
# same package archive.
target_link_options(quorfel PRIVATE -Wl,--no-insert-timestamp)
