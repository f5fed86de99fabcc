# Settings every executable of the project shares: the language level, the
# warnings, and how the runtime is linked.

add_library(fisika_options INTERFACE)
add_library(fisika::options ALIAS fisika_options)

target_compile_features(fisika_options INTERFACE cxx_std_17)

target_compile_options(fisika_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor -Woverloaded-virtual
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough>
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive->
  # Debug information valgrind can read: before 3.20 it cannot read the
  # DWARF 5 that clang writes by default. Only where the build type asks for
  # debug information, since with clang the flag turns it on.
  $<$<AND:$<CXX_COMPILER_ID:Clang>,$<CONFIG:Debug,RelWithDebInfo>>:-gdwarf-4>
  # No build folder's path in what is built, so that the same sources give
  # the same bytes (and build-id) wherever they are built. The build folder
  # may lie inside the sources; the later option wins.
  $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.>)
# With GCC's link-time optimization the link compiles again, and writes its
# own debug information: it needs the same maps.
target_link_options(fisika_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU>:
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.>)

# MinGW-w64 stamps each executable with the time of its link.
if(MINGW)
  target_link_options(fisika_options INTERFACE -Wl,--no-insert-timestamp)
endif()

if(FISIKA_SANITIZERS)
  if(FISIKA_STATIC_RUNTIME)
    message(FATAL_ERROR "The sanitizers need the dynamic runtime: turn FISIKA_STATIC_RUNTIME off")
  endif()
  # Any finding fails the run: no recovery.
  set(sanitize -fsanitize=${FISIKA_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(fisika_options INTERFACE ${sanitize})
  target_link_options(fisika_options INTERFACE ${sanitize})
endif()

# fisika::static_runtime: fully static, with GCC and Clang: no dynamic loader
# at start-up, nothing to ship beside the executable; and only the parts of
# the runtime that are used, since every page of it costs time at start-up.
# Elsewhere than on Windows it is a static PIE: loaded at a random address,
# as a dynamically linked program is, where the C library can start one
# (FISIKA_STATIC_PIE). Debian 12's glibc has the start file of a static PIE
# (rcrt1.o) only for amd64, arm64 and i386: elsewhere the programs are plain
# static, at a fixed address.
add_library(fisika_static_runtime INTERFACE)
add_library(fisika::static_runtime ALIAS fisika_static_runtime)
target_compile_options(fisika_static_runtime INTERFACE -ffunction-sections -fdata-sections)
target_link_options(fisika_static_runtime INTERFACE -Wl,--gc-sections)
# A static PIE where the C library can start one (its rcrt1.o: Debian 12
# has it for amd64, arm64 and i386 only); plain -static elsewhere.
set(FISIKA_STATIC_PIE OFF)
if(NOT WIN32)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("int main() { return 0; }" FISIKA_HAVE_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  set(FISIKA_STATIC_PIE ${FISIKA_HAVE_STATIC_PIE})
  if(NOT FISIKA_STATIC_PIE)
    message(STATUS "The static programs are not position-independent: "
      "this C library cannot start a static PIE (no rcrt1.o)")
  endif()
endif()
if(FISIKA_STATIC_PIE)
  # Code for a PIE, which most compilers make unasked (Debian's, Fedora's):
  # -fPIE only where they do not. Given where it changes nothing, it has
  # Debian's blhc take PIE for asked of every compiler line, and report it
  # missing from all the others.
  check_cxx_source_compiles("#ifndef __PIE__\n#error no PIE\n#endif\nint main() { return 0; }"
    FISIKA_COMPILER_MAKES_PIE)
  if(NOT FISIKA_COMPILER_MAKES_PIE)
    target_compile_options(fisika_static_runtime INTERFACE -fPIE)
  endif()
  target_link_options(fisika_static_runtime INTERFACE -static-pie)
  # A static PIE relocates itself before main, an entry for each pointer in
  # its data: packed (DT_RELR), most of them take one bit instead of 24
  # bytes, and their pages are read in far fewer. Its start code reads
  # them from glibc 2.36 on.
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie LINKER:-z,pack-relative-relocs)
  check_cxx_source_compiles("#include <cstdlib>
#if defined(__GLIBC__) && (__GLIBC__ * 1000 + __GLIBC_MINOR__ < 2036)
#error no DT_RELR in glibc's static start
#endif
int main() { return 0; }" FISIKA_HAVE_PACKED_RELOCATIONS)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(FISIKA_HAVE_PACKED_RELOCATIONS)
    target_link_options(fisika_static_runtime INTERFACE LINKER:-z,pack-relative-relocs)
  endif()
else()
  target_link_options(fisika_static_runtime INTERFACE -static)
endif()

# Everything is compiled for it, so that a library of ours links into either
# kind of program; only the installed programs are linked so (see
# add_fisika_program). The tests need not be: GoogleTest's static library
# calls getaddrinfo, which a static program can use only with the shared
# libraries of the glibc it was linked with, as the linker warns.
if(FISIKA_STATIC_RUNTIME)
  if(MSVC)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  else()
    target_compile_options(fisika_options INTERFACE
      $<TARGET_PROPERTY:fisika_static_runtime,INTERFACE_COMPILE_OPTIONS>)
  endif()
endif()

# The copyright line of LICENSE, for what names the holder, and the holder
# alone (FISIKA_AUTHORS), for what names who makes the programs.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" FISIKA_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright (\\([cC]\\) )?[-0-9, ]*" "" FISIKA_AUTHORS "${FISIKA_COPYRIGHT}")

# add_fisika_program(<name> DESCRIPTION <text> SOURCES <source>...): one
# installed console program. On Windows it carries a version resource that
# names the product, its makers, the program and the version, and an
# application manifest (cmake/program.manifest.in).
function(add_fisika_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION" "SOURCES")
  add_executable(${name} ${arg_SOURCES})
  if(WIN32)
    set(description "${arg_DESCRIPTION}")
    set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/program.manifest.in" "${manifest}" @ONLY)
    if(MSVC)
      # Its linker writes a manifest of its own, merged with those it is
      # given; a second one in the resources would clash with it.
      target_sources(${name} PRIVATE "${manifest}")
      set(manifest_resource "")
    else()
      set(manifest_resource "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${manifest}\"")
    endif()
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${name}.rc" @ONLY)
    target_sources(${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${name}.rc")
  endif()
  target_link_libraries(${name} PRIVATE fisika::options)
  if(FISIKA_STATIC_RUNTIME AND NOT MSVC)
    target_link_libraries(${name} PRIVATE fisika::static_runtime)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT programs)
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND CMAKE_STRIP)
    # Stripped as Debian strips its programs: without the compilers' names
    # and versions (.comment) and the .note section either.
    # The folder as install() takes it: absolute as it stands, relative
    # under the prefix of this install.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  set(bindir [[${CMAKE_INSTALL_BINDIR}]])
  cmake_path(ABSOLUTE_PATH bindir BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\")
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${bindir}/$<TARGET_FILE_NAME:${name}>\" COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT programs)
  endif()
endfunction()
