# Checks that a Windows executable carries its version resource, as
# Explorer's Properties show it: the product, the program, the version and
# the copyright.
#   cmake -DWINDRES=<path> -DEXECUTABLE=<file> -DPROGRAM=<name>
#         -DPRODUCT=<name> -DVERSION=<x.y.z> -P CheckVersion.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ReadExecutable.cmake")

require_variables(WINDRES EXECUTABLE PROGRAM PRODUCT VERSION)

read_executable(resources "${WINDRES}" --input "${EXECUTABLE}" --output-format rc)
if(NOT resources MATCHES "VERSIONINFO")
  message(FATAL_ERROR "${EXECUTABLE} has no version resource")
endif()

string(REPLACE "." ", " numbers "${VERSION}")
set(expected
  "FILEVERSION ${numbers}, 0"
  "PRODUCTVERSION ${numbers}, 0"
  "VALUE \"ProductName\", \"${PRODUCT}\""
  "VALUE \"ProductVersion\", \"${VERSION}\""
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"FileDescription\", \"${PROGRAM}: "
  "VALUE \"OriginalFilename\", \"${PROGRAM}.exe\""
  "VALUE \"LegalCopyright\", \"Copyright ")
set(missing "")
foreach(line IN LISTS expected)
  string(FIND "${resources}" "${line}" at)
  if(at EQUAL -1)
    list(APPEND missing "${line}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "The version resource of ${EXECUTABLE} lacks\n  ${missing}\n"
    "It is:\n${resources}")
endif()
