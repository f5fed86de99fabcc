# 32-bit ARM Linux, soft-float ARMv5 (Debian: armel; g++-arm-linux-gnueabi,
# qemu-user). The machine's package sources have no security updates for
# armel, so its libraries cannot be installed beside the machine's.
set(triple arm-linux-gnueabi)
set(processor armv5tel)
set(qemu_processor arm)
set(debian_arch armel)
set(sysroot_arch ON)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
