# Runs rpmlint on the one .rpm in DIR with the settings of CONFIG: any error
# or warning fails.
#   cmake -DRPMLINT=<path> -DDIR=<dir> -DCONFIG=<rpmlint.toml> -P Rpmlint.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB package "${DIR}/*.rpm")
list(LENGTH package count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .rpm in ${DIR}, found: ${package}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "HOME=${DIR}"
    "${RPMLINT}" --config "${CONFIG}" "${package}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
message("${output}")
# rpmlint fails on errors alone; a warning is a fault here too.
if(NOT status EQUAL 0 OR NOT output MATCHES " 0 errors, 0 warnings")
  message(FATAL_ERROR "rpmlint finds fault with ${package}")
endif()
