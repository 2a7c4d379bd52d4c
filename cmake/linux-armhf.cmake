# 32-bit ARM Linux with hardware floating point, Debian's cross compilers.
# The code is ARMv6 with VFPv2 in ARM state, as Raspberry Pi OS 32-bit is
# built, so one file runs on every board from the first Raspberry Pi and the
# Zero on; the compilers' own default (ARMv7, Thumb-2) stops an ARMv6 core
# at its first instruction.
set(QUORFEL_LINUX_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv6l)
set(CMAKE_C_FLAGS_INIT "-march=armv6+fp -marm -mfloat-abi=hard")
set(CMAKE_CXX_FLAGS_INIT "-march=armv6+fp -marm -mfloat-abi=hard")
set(QUORFEL_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
