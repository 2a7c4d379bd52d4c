# QUORFEL_MACHO_LOADER builds the stand-in host with our Mach-O loader, so
# that quorfel-cases and quorfel-run load a module built for macOS (on
# x86_64 or arm64 Linux; scripts/test-platforms uses it).
option(QUORFEL_MACHO_LOADER "Load macOS modules in the stand-in host" OFF)
if(QUORFEL_MACHO_LOADER AND NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "QUORFEL_MACHO_LOADER: the Mach-O loader runs on Linux only")
endif()
if(QUORFEL_MACHO_LOADER AND TARGET quorfel-host)
  target_sources(quorfel-host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/macho_loader.cpp)
  target_include_directories(quorfel-host PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(quorfel-host PRIVATE QUORFEL_MACHO_LOADER)
endif()
