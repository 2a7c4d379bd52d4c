# macOS, both kinds of Mac in one file (x86_64 and arm64), cross-built with
# Debian's clang and lld against the minimal SDK of scripts/setup-macos-sdk.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 17.0)

if(NOT QUORFEL_MACOS_SDK)
  if(DEFINED ENV{QUORFEL_MACOS_SDK})
    set(QUORFEL_MACOS_SDK "$ENV{QUORFEL_MACOS_SDK}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(QUORFEL_MACOS_SDK "$ENV{XDG_CACHE_HOME}/quorfel/macos-sdk-11")
  else()
    set(QUORFEL_MACOS_SDK "$ENV{HOME}/.cache/quorfel/macos-sdk-11")
  endif()
endif()
if(NOT EXISTS "${QUORFEL_MACOS_SDK}/SDKSettings.json")
  message(FATAL_ERROR "No macOS SDK in ${QUORFEL_MACOS_SDK}: run scripts/setup-macos-sdk, which fetches it")
endif()
set(QUORFEL_MACOS_SDK "${QUORFEL_MACOS_SDK}" CACHE PATH "The minimal macOS SDK from scripts/setup-macos-sdk")

find_program(CMAKE_C_COMPILER NAMES clang-14 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 REQUIRED)
find_program(QUORFEL_LD64 NAMES ld64.lld-14 REQUIRED)
find_program(QUORFEL_LIPO NAMES llvm-lipo-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 REQUIRED)
find_program(CMAKE_INSTALL_NAME_TOOL NAMES llvm-install-name-tool-14)
set(CMAKE_C_COMPILER_TARGET x86_64-apple-macos)
set(CMAKE_CXX_COMPILER_TARGET x86_64-apple-macos)

if(NOT CMAKE_OSX_ARCHITECTURES)
  set(CMAKE_OSX_ARCHITECTURES x86_64 arm64 CACHE STRING "The CPUs of the universal file")
endif()
# The oldest systems still in use on Intel Macs; arm64 starts at 11.0.
set(CMAKE_OSX_DEPLOYMENT_TARGET 10.13 CACHE STRING "The oldest macOS the module runs on")
set(CMAKE_OSX_SYSROOT "${QUORFEL_MACOS_SDK}")

# clang joins the slices with a program called lipo, looked up in -B.
set(quorfel_macos_bin "${CMAKE_BINARY_DIR}/macos-bin")
file(MAKE_DIRECTORY "${quorfel_macos_bin}")
file(CREATE_LINK "${QUORFEL_LIPO}" "${quorfel_macos_bin}/lipo" SYMBOLIC)
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_INIT "-B${quorfel_macos_bin}")
endforeach()
# The module uses no part of the C++ library, whose headers the SDK lacks.
string(APPEND CMAKE_CXX_FLAGS_INIT " -nostdinc++")
# lld takes the newer platform options, which clang passes to an ld64 of
# version 520 or later; our own libSystem stub is found before the SDK's (which has none).
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=${QUORFEL_LD64} -mlinker-version=609 -L${CMAKE_CURRENT_LIST_DIR}/macos")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_MODULE_LINKER_FLAGS_INIT}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${CMAKE_MODULE_LINKER_FLAGS_INIT}")
# No C++ library to link a test program against: the compiler checks stop at
# a static library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Nothing of this machine's (GoogleTest, Google Benchmark) is for the target.
set(CMAKE_FIND_ROOT_PATH "${QUORFEL_MACOS_SDK}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
