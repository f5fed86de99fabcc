# 32-bit ARM Linux, hard-float ARMv7 (Debian: armhf; g++-arm-linux-gnueabihf,
# qemu-user).
set(triple arm-linux-gnueabihf)
set(processor armv7l)
set(qemu_processor arm)
set(debian_arch armhf)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
