# FISIKA_TERMINFO: PAUSE takes the keys that TERM's terminfo entry names,
# read with ncurses' terminfo library (libtinfo), as curses programs read
# them. Decided here, once: on a first configure it is on where the library
# and its term.h are found, and always for developers, who must test it; a
# user turns it on or off for good with -DFISIKA_TERMINFO=ON or OFF. Off,
# PAUSE tells a key by its own grammar alone. With the runtime linked
# statically, so is the library; it then reads the system's terminfo
# database, wherever ncurses looks for it. FISIKA_STATIC_TERMINFO links the
# library alone statically: for a package built on one distribution for
# another, whose libtinfo lacks the symbol versions of the builder's (the
# .rpm). Windows has no PAUSE of ours.

include(CMakeDependentOption)

option(FISIKA_STATIC_TERMINFO "Link ncurses' terminfo library statically"
  ${FISIKA_STATIC_RUNTIME})

# Where the library is: libtinfo, or libncurses where that holds it too.
macro(find_terminfo)
  find_path(TERMINFO_INCLUDE_DIR term.h)
  if(FISIKA_STATIC_TERMINFO OR FISIKA_STATIC_RUNTIME)
    find_library(TERMINFO_STATIC_LIBRARY NAMES libtinfo.a libncursesw.a libncurses.a)
    set(terminfo_library "${TERMINFO_STATIC_LIBRARY}")
  else()
    find_library(TERMINFO_LIBRARY NAMES tinfo ncursesw ncurses)
    set(terminfo_library "${TERMINFO_LIBRARY}")
  endif()
  set(terminfo_found OFF)
  if(TERMINFO_INCLUDE_DIR AND terminfo_library)
    set(terminfo_found ON)
  endif()
endmacro()

set(terminfo_default OFF)
if(NOT WIN32 AND NOT DEFINED CACHE{FISIKA_TERMINFO})
  find_terminfo()
  if(FISIKA_DEVELOPER_MODE OR terminfo_found)
    set(terminfo_default ON)
  else()
    message(STATUS "PAUSE tells keys by its own grammar alone: no terminfo library found "
      "(Debian, Ubuntu: apt-get install libncurses-dev; then configure with -DFISIKA_TERMINFO=ON)")
  endif()
endif()
cmake_dependent_option(FISIKA_TERMINFO
  "Take the keys TERM's terminfo entry names, read with ncurses' libtinfo; off, PAUSE tells keys by its own grammar alone"
  ${terminfo_default} "NOT WIN32" OFF)

if(NOT FISIKA_TERMINFO)
  return()
endif()

find_terminfo()
if(NOT terminfo_found)
  message(FATAL_ERROR "FISIKA_TERMINFO needs ncurses' terminfo library and its term.h: "
    "install them (Debian, Ubuntu: apt-get install libncurses-dev; for a cross build, "
    "the target's, such as libncurses-dev:arm64), "
    "or configure with -DFISIKA_TERMINFO=OFF for a PAUSE that tells keys by its grammar alone.")
endif()

add_library(fisika_terminfo INTERFACE)
add_library(fisika::terminfo ALIAS fisika_terminfo)
target_include_directories(fisika_terminfo SYSTEM INTERFACE "${TERMINFO_INCLUDE_DIR}")
target_link_libraries(fisika_terminfo INTERFACE "${terminfo_library}")
