# FISIKA_TERMINFO: PAUSE takes the keys that TERM's compiled terminfo entry
# names, read by PAUSE itself from where curses programs find it (see
# pause/terminfo.hpp); it needs no library. Off, PAUSE tells a key by its
# own grammar alone. Windows has no PAUSE of ours.

include(CMakeDependentOption)

cmake_dependent_option(FISIKA_TERMINFO
  "Take the keys TERM's terminfo entry names; off, PAUSE tells keys by its own grammar alone"
  ON "NOT WIN32" OFF)
