# The folders where hosts look for objects without being told, by system:
# for the user alone, and for every user of the machine.  The users' README
# shows them as a table (as README.md does) and install says whether the
# folder it wrote to is one of them.  A leading ~ is the user's home folder,
# %NAME% a variable of the user's environment.
set(quorfel_host_folders_Linux_user "~/.local/lib/pd/extra" "~/pd-externals")
set(quorfel_host_folders_Linux_all "/usr/local/lib/pd-externals")
set(quorfel_host_folders_Darwin_user "~/Library/Pd")
set(quorfel_host_folders_Darwin_all "/Library/Pd")
set(quorfel_host_folders_Windows_user "%AppData%\\Pd")
set(quorfel_host_folders_Windows_all "%CommonProgramFiles%\\Pd")

# The table of those folders for the systems given, in the order of
# README.md's.
function(quorfel_host_folders_table out systems)
  set(table "| system | for you alone | for every user of the machine |\n|---|---|---|\n")
  foreach(system IN ITEMS Linux Darwin Windows)
    if(system IN_LIST systems)
      set(shown Linux)
      if(system STREQUAL "Darwin")
        set(shown macOS)
      elseif(system STREQUAL "Windows")
        set(shown Windows)
      endif()
      list(JOIN quorfel_host_folders_${system}_user "` or `" user)
      list(JOIN quorfel_host_folders_${system}_all "` or `" all)
      string(APPEND table "| ${shown} | `${user}` | `${all}` |\n")
    endif()
  endforeach()
  set(${out} "${table}" PARENT_SCOPE)
endfunction()

# The folders of one system as this machine spells them, for install.
function(quorfel_host_folders_here out system)
  set(folders "")
  foreach(folder IN LISTS quorfel_host_folders_${system}_user quorfel_host_folders_${system}_all)
    string(REGEX REPLACE "^~" "$ENV{HOME}" folder "${folder}")
    string(REGEX MATCH "^%([A-Za-z]+)%" variable "${folder}")
    if(variable)
      # Windows, whose variables these are, takes their names in any case.
      string(TOUPPER "${CMAKE_MATCH_1}" name)
      string(REPLACE "${variable}" "$ENV{${name}}" folder "${folder}")
    endif()
    string(REPLACE "\\" "/" folder "${folder}")
    list(APPEND folders "${folder}")
  endforeach()
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# What install says last: where the quorfel/ folder went (DIR, under the
# install prefix unless absolute), and whether hosts look there or how to
# make them.  Run at install time, when the prefix is the one given then.
function(quorfel_install_summary system dir)
  set(folder "${dir}")
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "/$" "" folder "${folder}")
  cmake_path(GET folder PARENT_PATH parent)
  quorfel_host_folders_here(looked "${system}")
  set(staged "")
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    set(staged " (staged under $ENV{DESTDIR})")
  endif()
  list(FIND looked "${parent}" known)
  if(known GREATER -1)
    message(STATUS "quorfel: installed in ${folder}${staged}, where hosts look for objects")
  else()
    list(JOIN looked ", " shown)
    message(STATUS "quorfel: installed in ${folder}${staged}. Hosts look in ${parent} only when told: "
      "add it to the host's search path (in its preferences, or with -path ${parent} when starting it), "
      "or install into one of the folders where they look (${shown}) with -DPD_LIB_DIR=FOLDER")
  endif()
endfunction()
