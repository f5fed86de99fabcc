# 32-bit PC Linux (Debian: i386; g++-i686-linux-gnu, qemu-user).
set(triple i686-linux-gnu)
set(multiarch i386-linux-gnu)
set(processor i686)
set(qemu_processor i386)
set(debian_arch i386)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
