# Fails on any shellcheck finding in a shell script of the project: a file
# named *.sh or *.sh.in, or one whose first line runs sh or bash, in the
# folders that hold them. A link is checked once, as the file it names. The
# scripts are found here, when the check runs, as FormatCheck.cmake finds
# the sources.
#   cmake -DSHELLCHECK=<shellcheck> -DSOURCE_DIR=<dir> -P ShellCheck.cmake

cmake_minimum_required(VERSION 3.25)

set(candidates "")
foreach(folder IN ITEMS .ci scripts tests packaging cmake bench)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*")
  list(APPEND candidates ${found})
endforeach()
set(scripts "")
foreach(candidate IN LISTS candidates)
  get_filename_component(real "${candidate}" REALPATH)
  if(real MATCHES "\\.sh(\\.in)?$")
    list(APPEND scripts "${real}")
    continue()
  endif()
  file(STRINGS "${real}" first_line LIMIT_COUNT 1 LIMIT_INPUT 200)
  if(first_line MATCHES "^#! *(/usr)?/bin/(env +)?(ba|da)?sh( |$)")
    list(APPEND scripts "${real}")
  endif()
endforeach()
list(REMOVE_DUPLICATES scripts)
list(SORT scripts)
execute_process(COMMAND "${SHELLCHECK}" --severity=style --format=gcc ${scripts}
  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "shellcheck finds fault with the scripts above")
endif()
