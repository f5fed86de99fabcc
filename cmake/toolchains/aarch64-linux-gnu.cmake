# Cross-building for 64-bit ARM Linux on amd64 with GCC (Debian:
# g++-aarch64-linux-gnu). Tests run the programs under qemu-aarch64 (Debian:
# qemu-user).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})

# The cross C library lives under /usr/<triple>; other libraries for the
# target (libgtest-dev:arm64) in Debian's multiarch folders, where the
# compiler looks as well.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-aarch64 loads a dynamically linked program with the target's loader
# and libraries: those of Debian's arm64 packages where they are installed
# (libc6:arm64 and libstdc++6:arm64, what the .deb depends on), else the cross
# compiler's under /usr/<triple> (-L). Never a mix of the two: the loader
# there would take the C library that ld.so.cache names, the packages', and
# a program that forks would hang.
find_program(QEMU_AARCH64_EXECUTABLE NAMES qemu-aarch64 qemu-aarch64-static)
if(QEMU_AARCH64_EXECUTABLE AND EXISTS /usr/lib/${triple}/libstdc++.so.6)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QEMU_AARCH64_EXECUTABLE}")
elseif(QEMU_AARCH64_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QEMU_AARCH64_EXECUTABLE};-L;/usr/${triple}")
endif()
