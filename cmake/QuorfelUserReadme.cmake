# The README.md that install and the package put beside the module, for the
# host's users: docs/README-package.md with the version, and the sections
# on what the object does and on the formatting rules taken from the
# repository's README, so each is written once.
#   include() it at configure time, or run it as
#   cmake -DQUORFEL_VERSION=V -DQUORFEL_SOURCE_DIR=DIR -DQUORFEL_README=OUT -P cmake/QuorfelUserReadme.cmake

function(quorfel_user_readme source_dir version out)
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
  set(PROJECT_VERSION "${version}")
  configure_file("${source_dir}/docs/README-package.md" "${out}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  quorfel_user_readme("${QUORFEL_SOURCE_DIR}" "${QUORFEL_VERSION}" "${QUORFEL_README}")
endif()
