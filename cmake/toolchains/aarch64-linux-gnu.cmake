# 64-bit ARM Linux (Debian: arm64; g++-aarch64-linux-gnu, qemu-user).
set(triple aarch64-linux-gnu)
set(processor aarch64)
set(qemu_processor aarch64)
set(debian_arch arm64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
