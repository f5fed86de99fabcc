# Runs Debian's package checker on the one .deb in DIR, pedantic checks
# included: any error or warning fails.
#   cmake -DLINTIAN=<path> -DDIR=<dir> -P Lintian.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB package "${DIR}/*.deb")
list(LENGTH package count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${DIR}, found: ${package}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C
    "${LINTIAN}" --pedantic --fail-on error,warning --display-level ">=warning" "${package}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian finds fault with ${package}")
endif()
