# Runs a command that asks PAUSE for its help, and compares the answer with
# the golden help text, whose usage line names PAUSE, with NAME in its place.
#   cmake -DGOLDEN=<file> -DNAME=<name> [-DLOCALE=<name>]
#         "-DCOMMAND=<command>;<arg>..." -P Help.cmake
# LOCALE, where the run is in one, must be installed, or the run skips
# (tests/Locales.cmake).

cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS GOLDEN NAME COMMAND)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

if(LOCALE)
  include("${CMAKE_CURRENT_LIST_DIR}/../Locales.cmake")
  skip_without_locales("${LOCALE}")
endif()

# The usage line's first word is "Usage:" in the golden text's language.
file(READ "${GOLDEN}" golden)
if(NOT golden MATCHES "^[^ \n]+ PAUSE ")
  message(FATAL_ERROR "${GOLDEN} has no usage line that names PAUSE")
endif()
string(REGEX REPLACE "^([^ \n]+) PAUSE " "\\1 ${NAME} " expected "${golden}")

execute_process(COMMAND ${COMMAND}
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
set(failures "")
if(NOT status STREQUAL "0")
  list(APPEND failures "exit status is '${status}', not 0")
endif()
if(NOT output STREQUAL expected)
  list(APPEND failures "the help differs:\n--- expected\n${expected}--- actual\n${output}")
endif()
if(NOT errors STREQUAL "")
  list(APPEND failures "standard error is not empty: ${errors}")
endif()
if(failures)
  list(JOIN failures "\n  " failures)
  message(FATAL_ERROR "${COMMAND}\n  ${failures}")
endif()
