# What every Linux cross build with Debian's GCC cross compilers shares
# (g++-<triple>); tests run the programs under qemu-user. Each target's file
# sets, and then includes this one:
#   triple           the GNU triple: the compiler's prefix, and the folder
#                    of the cross C library, /usr/<triple>
#   multiarch        (optional) Debian's multiarch tuple, where it is not the
#                    triple (i386-linux-gnu for i686-linux-gnu)
#   processor        CMAKE_SYSTEM_PROCESSOR, as uname -m names it
#   qemu_processor   qemu-user's name for it: qemu-<qemu_processor>
#   debian_arch      Debian's name for the architecture
#   sysroot_arch     (optional) where Debian's packages of the target cannot
#                    be installed beside the machine's own: the target's
#                    libraries come from scripts/sysroot <debian_arch>,
#                    unpacked under build/sysroots, or FISIKA_SYSROOT

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})

set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
if(NOT multiarch)
  set(multiarch ${triple})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})

# The cross C library lives under /usr/<triple>; other libraries for the
# target (libgtest-dev:<arch>) in Debian's multiarch folders, where the
# compiler looks as well, or in the sysroot.
set(sysroot "")
if(sysroot_arch)
  if(DEFINED ENV{FISIKA_SYSROOT})
    set(sysroot "$ENV{FISIKA_SYSROOT}")
  else()
    get_filename_component(sysroot "${CMAKE_CURRENT_LIST_DIR}/../../build/sysroots/${debian_arch}"
      ABSOLUTE)
  endif()
  # Made once, on the first configure; try_compile's projects find it made.
  if(NOT EXISTS "${sysroot}/.complete")
    get_filename_component(sysroot_script "${CMAKE_CURRENT_LIST_DIR}/../../scripts/sysroot"
      ABSOLUTE)
    execute_process(COMMAND "${sysroot_script}" "${debian_arch}" "${sysroot}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "No ${debian_arch} libraries to build with: ${sysroot_script} failed")
    endif()
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${sysroot} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-<processor> loads a dynamically linked program with the target's
# loader and libraries: those of Debian's packages of the target where they
# are installed (libc6:<arch> and libstdc++6:<arch>, what the .deb depends
# on), else the sysroot's, else the cross compiler's under /usr/<triple>
# (-L). Never a mix of the two: the loader there would take the C library
# that ld.so.cache names, the packages', and a program that forks would hang.
find_program(QEMU_${qemu_processor}_EXECUTABLE
  NAMES qemu-${qemu_processor} qemu-${qemu_processor}-static)
set(qemu "${QEMU_${qemu_processor}_EXECUTABLE}")
# binfmt_misc's handler of the target's executables, where qemu-user-binfmt
# registers one (see tests/transcript/TranscriptCase.cmake).
set(FISIKA_BINFMT_HANDLER "qemu-${qemu_processor}")
if(NOT qemu)
  # No tests run; the build is the same.
elseif(sysroot)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${qemu};-L;${sysroot}")
  # A big-endian C library cannot read the machine's (little-endian) locale
  # archive: scripts/sysroot compiled the locales for it.
  if(EXISTS "${sysroot}/locales")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E "LOCPATH=${sysroot}/locales")
  endif()
elseif(EXISTS /usr/lib/${multiarch}/libstdc++.so.6)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${qemu}")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${qemu};-L;/usr/${triple}")
endif()
