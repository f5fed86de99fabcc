# Checks that a Windows executable carries its resources: the version, as
# Explorer's Properties show it (the product, its makers, the program, the
# version and the copyright), and an application manifest that has Windows
# run it as the user who starts it, as a program made for Windows 7 to 11.
#   cmake -DWINDRES=<path> -DEXECUTABLE=<file> -DPROGRAM=<name>
#         -DPRODUCT=<name> -DCOMPANY=<name> -DVERSION=<x.y.z>
#         -P CheckVersion.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ReadExecutable.cmake")

require_variables(WINDRES EXECUTABLE PROGRAM PRODUCT COMPANY VERSION)

read_executable(resources "${WINDRES}" --input "${EXECUTABLE}" --output-format rc)
if(NOT resources MATCHES "VERSIONINFO")
  message(FATAL_ERROR "${EXECUTABLE} has no version resource")
endif()

string(REPLACE "." ", " numbers "${VERSION}")
set(expected
  "FILEVERSION ${numbers}, 0"
  "PRODUCTVERSION ${numbers}, 0"
  "VALUE \"ProductName\", \"${PRODUCT}\""
  "VALUE \"CompanyName\", \"${COMPANY}\""
  "VALUE \"ProductVersion\", \"${VERSION}\""
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"FileDescription\", \"${PROGRAM}: "
  "VALUE \"OriginalFilename\", \"${PROGRAM}.exe\""
  "VALUE \"LegalCopyright\", \"Copyright "
  # The manifest (resource 1 of type 24), as windres quotes it: Windows 7,
  # 8, 8.1, and 10 and 11.
  "1 24 /* RT_MANIFEST */"
  "<requestedExecutionLevel level=\"\"asInvoker\"\" uiAccess=\"\"false\"\"/>"
  "<supportedOS Id=\"\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"\"/>"
  "<supportedOS Id=\"\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"\"/>"
  "<supportedOS Id=\"\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"\"/>"
  "<supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"/>")
set(missing "")
foreach(line IN LISTS expected)
  string(FIND "${resources}" "${line}" at)
  if(at EQUAL -1)
    list(APPEND missing "${line}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "The resources of ${EXECUTABLE} lack\n  ${missing}\n"
    "They are:\n${resources}")
endif()
