# 64-bit ARM Linux (e.g. a Raspberry Pi with a 64-bit system), Debian's cross compilers.
set(QUORFEL_LINUX_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORFEL_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
