# The README.md that install and the package put beside the module, for the
# host's users: docs/README-package.md with the version, the table of the
# module files the folder holds, and the sections on what the object does
# and on the formatting rules taken from the repository's README, so each is
# written once.
#   include() it at configure time, or run it as
#   cmake -DQUORFEL_VERSION=V -DQUORFEL_SOURCE_DIR=DIR -DQUORFEL_README=OUT
#         -DQUORFEL_BUILDS=BUILD[;BUILD...] -P cmake/QuorfelUserReadme.cmake
# A BUILD is SYSTEM:CPU:FLOATSIZE (Linux:arm64:64, Darwin:fat:32), the CPU
# spelt as the packages spell it, with :NAME after it for a build that
# PD_EXTENSION gave that one file name.

include(${CMAKE_CURRENT_LIST_DIR}/QuorfelModuleName.cmake)

# Who a build is for, in the words of the users' README.
function(quorfel_build_audience out system cpu floatsize)
  set(platform "${system}-${cpu}")
  if(platform STREQUAL "Linux-amd64")
    set(who "Linux on a PC")
  elseif(platform STREQUAL "Linux-arm64")
    set(who "Linux on 64-bit ARM (Raspberry Pi with a 64-bit system)")
  elseif(platform STREQUAL "Linux-armv6")
    set(who "Linux on 32-bit ARM (Raspberry Pi OS 32-bit, on every board from the first Raspberry Pi and the Zero on)")
  elseif(platform STREQUAL "Windows-amd64")
    set(who "64-bit Windows")
  elseif(platform STREQUAL "Windows-i386")
    set(who "32-bit Windows")
  elseif(platform STREQUAL "Darwin-fat")
    set(who "macOS, Intel and Apple silicon")
  else()
    set(who "${system} on ${cpu}")
  endif()
  if(floatsize EQUAL 64)
    string(APPEND who ", the double-precision host")
  endif()
  set(${out} "${who}" PARENT_SCOPE)
endfunction()

# One table row per build: its file names, and who it is for.
function(quorfel_files_table out builds)
  set(table "| files | for |\n|---|---|\n")
  foreach(build IN LISTS builds)
    string(REPLACE ":" ";" parts "${build}")
    list(LENGTH parts n)
    if(n LESS 3)
      message(FATAL_ERROR "a build is SYSTEM:CPU:FLOATSIZE[:NAME], not '${build}'")
    endif()
    list(GET parts 0 system)
    list(GET parts 1 cpu)
    list(GET parts 2 floatsize)
    if(n GREATER 3)
      list(GET parts 3 names)
    else()
      quorfel_platform_names(names "${system}" "${cpu}" "${floatsize}")
    endif()
    list(JOIN names "`, `" shown)
    quorfel_build_audience(who "${system}" "${cpu}" "${floatsize}")
    string(APPEND table "| `${shown}` | ${who} |\n")
  endforeach()
  set(${out} "${table}" PARENT_SCOPE)
endfunction()

function(quorfel_user_readme source_dir version out builds)
  file(READ "${source_dir}/README.md" readme)
  # The texts hold semicolons, so no CMake lists here.
  foreach(section IN ITEMS "What the object does" "Formatting rules")
    string(FIND "${readme}" "\n## ${section}\n" start)
    if(start EQUAL -1)
      message(FATAL_ERROR "README.md has no section '## ${section}', which the users' README takes in")
    endif()
    string(LENGTH "\n## ${section}\n\n" skip)
    math(EXPR start "${start} + ${skip}")
    string(SUBSTRING "${readme}" ${start} -1 rest)
    string(FIND "${rest}" "\n## " end)
    if(section STREQUAL "Formatting rules")
      string(SUBSTRING "${rest}" 0 ${end} QUORFEL_RULES)
    else()
      string(SUBSTRING "${rest}" 0 ${end} QUORFEL_WHAT_IT_DOES)
    endif()
  endforeach()
  quorfel_files_table(QUORFEL_FILES "${builds}")
  set(PROJECT_VERSION "${version}")
  configure_file("${source_dir}/docs/README-package.md" "${out}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  quorfel_user_readme("${QUORFEL_SOURCE_DIR}" "${QUORFEL_VERSION}" "${QUORFEL_README}" "${QUORFEL_BUILDS}")
endif()
