# 64-bit little-endian POWER Linux (Debian: ppc64el;
# g++-powerpc64le-linux-gnu, qemu-user).
set(triple powerpc64le-linux-gnu)
set(processor ppc64le)
set(qemu_processor ppc64le)
set(debian_arch ppc64el)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake")
