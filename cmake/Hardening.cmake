# FISIKA_HARDENING: the programs hardened as Debian hardens its own, with
# the flags this system's dpkg-buildflags gives for the target's
# architecture (hardening=+all, for the immediate binding that the package
# checks want). So each release's additions come with it: Debian 13's
# stack clash protection, control-flow protection on amd64, branch
# protection on arm64. The build type keeps the optimization and the debug
# information, and the project its own path maps. Without dpkg-buildflags,
# Debian 12's set. FISIKA_HARDENING_FLAGS is what the compiler was given.

option(FISIKA_HARDENING
  "Harden the programs with dpkg-buildflags' flags for the target (the packages' presets set it)" OFF)
mark_as_advanced(FISIKA_HARDENING)
set(FISIKA_HARDENING_FLAGS "")
if(NOT FISIKA_HARDENING OR WIN32)
  return()
endif()

find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
find_program(DPKG_ARCHITECTURE_EXECUTABLE dpkg-architecture)
if(NOT DPKG_BUILDFLAGS_EXECUTABLE OR NOT DPKG_ARCHITECTURE_EXECUTABLE)
  message(STATUS "Hardened with Debian 12's flags: no dpkg-buildflags found "
    "(Debian, Ubuntu: apt-get install dpkg-dev)")
  set(compile -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time
    -D_FORTIFY_SOURCE=2)
  set(link -Wl,-z,relro -Wl,-z,now)
else()
  # A cross build's architecture is its target's, named by its multiarch
  # tuple.
  set(target "")
  if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
    set(target -t "${CMAKE_LIBRARY_ARCHITECTURE}")
  endif()
  foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        "${DPKG_ARCHITECTURE_EXECUTABLE}" ${target} -c "${DPKG_BUILDFLAGS_EXECUTABLE}" --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed for ${CMAKE_LIBRARY_ARCHITECTURE}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g.*|O.*|f(file|debug|macro)-prefix-map=.*)$")
    set(${kind} ${flags})
  endforeach()
  set(compile ${CPPFLAGS} ${CXXFLAGS})
  set(link ${LDFLAGS})
endif()
target_compile_options(fisika_options INTERFACE ${compile})
target_link_options(fisika_options INTERFACE ${link})
set(FISIKA_HARDENING_FLAGS ${compile} ${link})
message(STATUS "Hardened with: ${FISIKA_HARDENING_FLAGS}")
