# The tests of a Windows build run under wine in a prefix of their own inside
# the build tree: quiet, with no prompts to install add-ons, and with its
# wineserver ended when the tests are done.

get_filename_component(wine_bin "${CMAKE_CROSSCOMPILING_EMULATOR}" DIRECTORY)
find_program(WINEBOOT_EXECUTABLE wineboot HINTS "${wine_bin}" REQUIRED)
find_program(WINESERVER_EXECUTABLE wineserver HINTS "${wine_bin}" REQUIRED)

set(wine_environment
  "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
  "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml="
  "DISPLAY=")

add_test(NAME wine.start COMMAND "${WINEBOOT_EXECUTABLE}" --init)
add_test(NAME wine.stop
  COMMAND "${CMAKE_COMMAND}" "-DWINESERVER=${WINESERVER_EXECUTABLE}"
    -P "${CMAKE_CURRENT_LIST_DIR}/StopWine.cmake")
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
set_tests_properties(wine.start wine.stop PROPERTIES ENVIRONMENT "${wine_environment}")

# Every test that runs a program needs the prefix and its settings.
function(use_wine test)
  set_property(TEST "${test}" APPEND PROPERTY FIXTURES_REQUIRED wine)
  set_property(TEST "${test}" APPEND PROPERTY ENVIRONMENT ${wine_environment})
endfunction()
