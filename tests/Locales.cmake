# For the test scripts: where a run needs locales that this machine's C
# library cannot load, as in a build root that makes none (sbuild's), the
# case skips, saying how to make them. The tests' SKIP_REGULAR_EXPRESSION
# (locales_skipped) matches the first line of what it writes.

set(locales_skipped "SKIPPED: the locales? [^\n]* not installed")

# The locales the tests run in, from tests/locales.txt (FISIKA_TEST_LOCALES).
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/locales.txt" FISIKA_TEST_LOCALES REGEX "^[^#]")

# locales_how_to(<out> <locale>...): <out> says that the locales are not
# installed, and how to make them, with localedef as root, or without root
# into a folder that LOCPATH then names. The test programs print it too
# (LocalesHowTo.cmake).
function(locales_how_to out)
  list(LENGTH ARGN count)
  list(JOIN ARGN ", " names)
  if(count EQUAL 1)
    set(text "SKIPPED: the locale ${names} is not installed; make it with\n")
  else()
    set(text "SKIPPED: the locales ${names} are not installed; make them with\n")
  endif()
  set(as_root "")
  set(as_user "")
  foreach(locale IN LISTS ARGN)
    string(REGEX MATCH "^([^.]+)\\.(.+)$" parts "${locale}")
    string(APPEND as_root "  sudo localedef -i ${CMAKE_MATCH_1} -f ${CMAKE_MATCH_2} ${locale}\n")
    string(APPEND as_user "  localedef -i ${CMAKE_MATCH_1} -f ${CMAKE_MATCH_2} <folder>/${locale}\n")
  endforeach()
  string(APPEND text "${as_root}"
    "or, without root, into a folder of your own, which LOCPATH then names for the tests "
    "(with LOCPATH set, the C library loads no other locale: copy /usr/lib/locale/C.utf8 there too):\n"
    "${as_user}  LOCPATH=<folder> ctest\n"
    "(on Debian and Ubuntu, scripts/setup test makes every locale the tests need)")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# missing_locales(<out> <locale>...): <out> is empty where every locale
# loads; otherwise it says how to make those that do not (locales_how_to).
function(missing_locales out)
  set(missing "")
  foreach(locale IN LISTS ARGN)
    # The C library's locale command warns where it cannot set the locale.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "LC_ALL=${locale}" locale charmap
      OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(status EQUAL 0 AND NOT errors STREQUAL "")
      list(APPEND missing "${locale}")
    endif()
  endforeach()
  set(text "")
  if(missing)
    locales_how_to(text ${missing})
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# skip_without_locales(<locale>...): in a test script, where any of them is
# missing, says so and ends the script there (a macro, so that its return()
# is the script's).
macro(skip_without_locales)
  missing_locales(missing_for_skip ${ARGN})
  if(missing_for_skip)
    message("${missing_for_skip}")
    return()
  endif()
endmacro()
