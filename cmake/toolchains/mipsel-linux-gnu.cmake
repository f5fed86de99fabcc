# 32-bit little-endian MIPS Linux, O32 ABI (Debian: mipsel;
# g++-mipsel-linux-gnu, qemu-user). The machine's package sources have no
# security updates for mipsel, so its libraries cannot be installed beside
# the machine's.
set(triple mipsel-linux-gnu)
set(processor mips)
set(qemu_processor mipsel)
set(debian_arch mipsel)
set(sysroot_arch ON)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
