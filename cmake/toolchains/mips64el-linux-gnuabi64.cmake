# 64-bit little-endian MIPS Linux, N64 ABI (Debian: mips64el;
# g++-mips64el-linux-gnuabi64, qemu-user). The machine's package sources have
# no security updates for mips64el, so its libraries cannot be installed
# beside the machine's.
set(triple mips64el-linux-gnuabi64)
set(processor mips64)
set(qemu_processor mips64el)
set(debian_arch mips64el)
set(sysroot_arch ON)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
