# 64-bit IBM Z Linux, big-endian (Debian: s390x; g++-s390x-linux-gnu,
# qemu-user). The machine's package sources have no security updates for
# s390x, so its libraries cannot be installed beside the machine's.
set(triple s390x-linux-gnu)
set(processor s390x)
set(qemu_processor s390x)
set(debian_arch s390x)
set(sysroot_arch ON)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
