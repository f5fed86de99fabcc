# Runs Debian's package checker on the one .deb in DIR, pedantic checks
# included: any error or warning fails, and so does an info tag that the
# package's overrides are there to silence, or an override that silences
# nothing.
# Its temporary files (mldbm-elf-*, which it leaves behind) go to WORK, a
# folder of the test's own, not to the system's.
#   cmake -DLINTIAN=<path> -DDIR=<dir> -DWORK=<dir> [-DSANITIZERS=<list>] -P Lintian.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB package "${DIR}/*.deb")
list(LENGTH package count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${DIR}, found: ${package}")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "TMPDIR=${WORK}"
    "${LINTIAN}" --pedantic --fail-on error,warning --display-level ">=info" "${package}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian finds fault with ${package}")
endif()
# The override in packaging/lintian-overrides silences its tag, and matches.
# Under the sanitizers (SANITIZERS) their runtime's calls stand beside the
# program's own, so what lintian reads of fortified calls is the sanitizers':
# its tag, and the override of it, say nothing of the package there.
set(tags "hardening-no-fortify-functions|unused-override|mismatched-override")
string(REGEX MATCHALL "[A-Z]: fisika[^:]*: (${tags})[^\n]*" findings "${output}")
foreach(finding IN LISTS findings)
  if(NOT SANITIZERS OR NOT finding MATCHES "hardening-no-fortify-functions")
    message(FATAL_ERROR "lintian: ${finding}")
  endif()
endforeach()
