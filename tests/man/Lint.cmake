# Lints a manual page with mandoc's strictest checks, style included: any
# message fails, but one that a page this project ships beside it is not
# installed yet, which mandoc looks for only among the system's pages.
#   cmake -DMANDOC=<path> -DPAGE=<file> -P Lint.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS MANDOC PAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(ENV{LC_ALL} C)
execute_process(COMMAND "${MANDOC}" -T lint -W all "${PAGE}"
  OUTPUT_VARIABLE messages ERROR_VARIABLE errors RESULT_VARIABLE status)
get_filename_component(dir "${PAGE}" DIRECTORY)
string(REGEX REPLACE "\n$" "" messages "${messages}")
string(REPLACE "\n" ";" messages "${messages}")
set(faults "")
foreach(line IN LISTS messages)
  if(line MATCHES "STYLE: referenced manual not found: Xr ([^ ]+) ([^ ]+)( \\([0-9]+ times\\))?$")
    if(EXISTS "${dir}/${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
      continue()
    endif()
  endif()
  list(APPEND faults "${line}")
endforeach()
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "mandoc finds fault with ${PAGE}:\n${faults}")
elseif(NOT status MATCHES "^[01]$")
  message(FATAL_ERROR "mandoc cannot lint ${PAGE} (${status}): ${errors}")
endif()
