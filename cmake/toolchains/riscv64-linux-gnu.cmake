# 64-bit RISC-V Linux (Debian: riscv64; g++-riscv64-linux-gnu, qemu-user).
# Debian 12 has no riscv64 port, so its libraries cannot be installed beside
# the machine's: scripts/sysroot takes Debian 13's.
set(triple riscv64-linux-gnu)
set(processor riscv64)
set(qemu_processor riscv64)
set(debian_arch riscv64)
set(sysroot_arch ON)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
