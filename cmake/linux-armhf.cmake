# 32-bit ARM Linux with hardware floating point (e.g. Raspberry Pi OS 32-bit), Debian's cross compilers.
set(QUORFEL_LINUX_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QUORFEL_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
