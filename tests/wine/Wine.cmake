# The tests of a Windows build run under wine: the 32-bit programs in a 32-bit
# Windows (the prefix win32) and, where Debian's wine64 is installed, in a
# 64-bit one as well (win64). Each prefix lives in the build tree, is quiet,
# asks to install no add-ons, speaks English (cmd's pause translates its
# prompt), and has its wineserver ended when the tests are done.
#
# Defines wine_prefixes, wine_launcher_<prefix> (what runs a program there)
# and use_wine(<test> <prefix>).

get_filename_component(wine_bin "${CMAKE_CROSSCOMPILING_EMULATOR}" DIRECTORY)
find_program(WINESERVER_EXECUTABLE wineserver HINTS "${wine_bin}" REQUIRED)
# Debian keeps the 64-bit loader out of PATH.
find_program(WINE64_EXECUTABLE wine64 HINTS "${wine_bin}" /usr/lib/wine)

set(wine_prefixes win32)
set(wine_launcher_win32 "${CMAKE_CROSSCOMPILING_EMULATOR}")
if(WINE64_EXECUTABLE)
  list(APPEND wine_prefixes win64)
  set(wine_launcher_win64 "${WINE64_EXECUTABLE}")
else()
  message(STATUS "64-bit Windows tests left out: no wine64 (Debian: apt-get install wine64)")
endif()

foreach(prefix IN LISTS wine_prefixes)
  set(wine_environment_${prefix}
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-${prefix}"
    "WINEARCH=${prefix}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml="
    "LC_ALL=C"
    "DISPLAY=")
  add_test(NAME wine.${prefix}.start
    COMMAND "${wine_launcher_${prefix}}" wineboot --init)
  add_test(NAME wine.${prefix}.stop
    COMMAND "${CMAKE_COMMAND}" "-DWINESERVER=${WINESERVER_EXECUTABLE}"
      -P "${CMAKE_CURRENT_LIST_DIR}/StopWine.cmake")
  set_tests_properties(wine.${prefix}.start PROPERTIES FIXTURES_SETUP wine-${prefix} TIMEOUT 300)
  set_tests_properties(wine.${prefix}.stop PROPERTIES FIXTURES_CLEANUP wine-${prefix})
  set_tests_properties(wine.${prefix}.start wine.${prefix}.stop PROPERTIES
    ENVIRONMENT "${wine_environment_${prefix}}" LABELS wine)
endforeach()

# The test runs a program in the prefix.
function(use_wine test prefix)
  set_property(TEST "${test}" APPEND PROPERTY FIXTURES_REQUIRED wine-${prefix})
  set_property(TEST "${test}" APPEND PROPERTY ENVIRONMENT ${wine_environment_${prefix}})
  set_property(TEST "${test}" APPEND PROPERTY LABELS ${prefix})
endfunction()
