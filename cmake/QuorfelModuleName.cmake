# The module's file names. The build names its file with the classic
# per-system suffix in single precision, the architecture-qualified
# "<os>-<cpu>-<floatsize>.<so|dll>" in double precision (the only names that
# host loads), or PD_EXTENSION. Install and package put that file under every
# name in quorfel_install_names.

# CPU names as the packages spell them.
function(quorfel_cpu_name out processor)
  string(TOLOWER "${processor}" p)
  if(p MATCHES "^(x86_64|amd64|x64)$")
    set(cpu amd64)
  elseif(p MATCHES "^(i[3-6]86|x86)$")
    set(cpu i386)
  elseif(p MATCHES "^(aarch64|arm64)")
    set(cpu arm64)
  elseif(p MATCHES "^armv([0-9]+)")
    set(cpu "armv${CMAKE_MATCH_1}")
  elseif(p STREQUAL "arm")
    set(cpu armv7)
  elseif(p STREQUAL "")
    set(cpu unknown)
  else()
    set(cpu "${p}")
  endif()
  set(${out} "${cpu}" PARENT_SCOPE)
endfunction()

# The CPU of a build as the packages spell it; a list of processors is a
# universal binary, cpu "fat".
function(quorfel_build_cpu out processors)
  list(LENGTH processors n)
  if(n GREATER 1)
    set(${out} fat PARENT_SCOPE)
  else()
    quorfel_cpu_name(cpu "${processors}")
    set(${out} "${cpu}" PARENT_SCOPE)
  endif()
endfunction()

# "<os>-<cpu>-<floatsize>.<so|dll>" for a CPU as the packages spell it.
function(quorfel_platform_suffix out system cpu floatsize)
  set(ext so)
  if(system STREQUAL "Windows")
    set(ext dll)
  endif()
  string(TOLOWER "${system}" os)
  set(${out} "${os}-${cpu}-${floatsize}.${ext}" PARENT_SCOPE)
endfunction()

function(quorfel_qualified_suffix out system processors floatsize)
  quorfel_build_cpu(cpu "${processors}")
  quorfel_platform_suffix(suffix "${system}" "${cpu}" "${floatsize}")
  set(${out} "${suffix}" PARENT_SCOPE)
endfunction()

# system: a CMAKE_SYSTEM_NAME; processors: one CPU or a list of them;
# extension: PD_EXTENSION, empty for the default.
function(quorfel_module_suffix out system processors floatsize extension)
  if(NOT extension STREQUAL "")
    # Accepted with or without the leading dot.
    string(REGEX REPLACE "^\\." "" extension "${extension}")
    set(${out} ".${extension}" PARENT_SCOPE)
  elseif(floatsize EQUAL 64)
    quorfel_qualified_suffix(suffix "${system}" "${processors}" "${floatsize}")
    set(${out} ".${suffix}" PARENT_SCOPE)
  elseif(system STREQUAL "Windows")
    set(${out} .dll PARENT_SCOPE)
  elseif(system STREQUAL "Darwin")
    set(${out} .pd_darwin PARENT_SCOPE)
  else()
    set(${out} .pd_linux PARENT_SCOPE)
  endif()
endfunction()

# Every name the module is installed and packaged under, the one that hosts
# of 0.54 on try first leading; docs/loading.md has the names each host
# tries. The package holds every platform in one folder, so a name goes in
# only where no host of another CPU meets it first: a single-precision file
# also takes the older CPU-qualified name, and the generic name only on
# Windows (amd64: i386 hosts try .m_i386 first) and for a universal macOS
# file; Linux hosts of every CPU fall back to .pd_linux, so it is left out.
# cpu: as the packages spell it (amd64, arm64, armv6, armv7, i386, fat).
function(quorfel_platform_names out system cpu floatsize)
  quorfel_platform_suffix(suffix "${system}" "${cpu}" "${floatsize}")
  set(names "quorfel.${suffix}")
  # Linux arm64 hosts of 0.54 built without a CPU named it armv8 and look
  # for armv8, armv7 and armv6 files only, then .l_arm64 (single precision).
  if(system STREQUAL "Linux" AND cpu STREQUAL "arm64")
    list(APPEND names "quorfel.linux-armv8-${floatsize}.so")
  endif()
  # ARMv6 code runs on every 32-bit ARM board; hosts of the later ones look
  # for armv7 names before armv6 ones.
  if(system STREQUAL "Linux" AND cpu STREQUAL "armv6")
    list(APPEND names "quorfel.linux-armv7-${floatsize}.so")
  endif()
  if(floatsize EQUAL 32)
    if(system STREQUAL "Windows" AND cpu MATCHES "^(amd64|i386)$")
      list(APPEND names "quorfel.m_${cpu}")
      if(cpu STREQUAL "amd64")
        list(APPEND names quorfel.dll)
      endif()
    elseif(system STREQUAL "Darwin" AND cpu MATCHES "^(amd64|arm64|fat)$")
      list(APPEND names "quorfel.d_${cpu}")
      if(cpu STREQUAL "fat")
        list(APPEND names quorfel.pd_darwin)
      endif()
    elseif(system STREQUAL "Linux" AND cpu MATCHES "^(amd64|i386|arm64)$")
      list(APPEND names "quorfel.l_${cpu}")
    elseif(system STREQUAL "Linux" AND cpu MATCHES "^armv[0-9]+$")
      list(APPEND names quorfel.l_arm)
    endif()
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The names of a build; PD_EXTENSION (extension) gives it that one name.
function(quorfel_install_names out system processors floatsize extension)
  if(NOT extension STREQUAL "")
    quorfel_module_suffix(suffix "${system}" "${processors}" "${floatsize}" "${extension}")
    set(${out} "quorfel${suffix}" PARENT_SCOPE)
    return()
  endif()
  quorfel_build_cpu(cpu "${processors}")
  quorfel_platform_names(names "${system}" "${cpu}" "${floatsize}")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
