# What both Windows toolchains share; QUORFEL_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)
set(triple ${QUORFEL_MINGW_TRIPLE})

# The win32 thread model needs no winpthread DLL; the plain names are the
# same compilers when only that model is installed.
find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc-win32 ${triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++-win32 ${triple}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triple}-windres REQUIRED)
find_program(CMAKE_DLLTOOL NAMES ${triple}-dlltool REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# C99's printf for everything built here, not only the module: the host's
# own messages print size_t with %zu, which msvcrt's printf lacks.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

# Nothing built here may need the compiler's own DLLs at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Test programs run under wine, quietly, without .NET or HTML engines, in a
# prefix of the build tree's own that shares no state with any other.
find_program(QUORFEL_WINE NAMES ${QUORFEL_WINE_LOADER} PATHS /usr/lib/wine)
if(QUORFEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
    WINEDLLOVERRIDES=mscoree,mshtml= ${QUORFEL_WINE})
endif()
unset(triple)
