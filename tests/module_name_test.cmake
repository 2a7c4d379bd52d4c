# Checks the module's file names for each system, CPU, float size and
# PD_EXTENSION.  Run with: cmake -P tests/module_name_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/QuorfelModuleName.cmake)

function(expect system processors floatsize extension expected)
  quorfel_module_suffix(got "${system}" "${processors}" "${floatsize}" "${extension}")
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${system} [${processors}] ${floatsize} '${extension}': got '${got}', want '${expected}'")
  endif()
endfunction()

# The classic names stay the default in single precision.
expect(Linux x86_64 32 "" .pd_linux)
expect(Linux aarch64 32 "" .pd_linux)
expect(Windows AMD64 32 "" .dll)
expect(Darwin "x86_64;arm64" 32 "" .pd_darwin)
# The double-precision host loads only the qualified names.
expect(Linux x86_64 64 "" .linux-amd64-64.so)
expect(Linux aarch64 64 "" .linux-arm64-64.so)
expect(Linux armv7l 64 "" .linux-armv7-64.so)
expect(Linux arm 64 "" .linux-armv7-64.so)
expect(Linux i686 64 "" .linux-i386-64.so)
expect(Windows AMD64 64 "" .windows-amd64-64.dll)
expect(Windows x86 64 "" .windows-i386-64.dll)
expect(Windows i686 64 "" .windows-i386-64.dll)
expect(Darwin arm64 64 "" .darwin-arm64-64.so)
expect(Darwin "x86_64;arm64" 64 "" .darwin-fat-64.so)
expect(FreeBSD amd64 64 "" .freebsd-amd64-64.so)
# PD_EXTENSION wins, with or without its dot.
expect(Linux x86_64 32 linux-amd64-32.so .linux-amd64-32.so)
expect(Linux x86_64 32 .linux-amd64-32.so .linux-amd64-32.so)
expect(Windows x86 64 .m_i386 .m_i386)
expect(Linux armv7l 32 linux-armv7-32.so .linux-armv7-32.so)
