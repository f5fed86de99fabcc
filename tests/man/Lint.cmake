# Lints a manual page with mandoc's strictest checks, style included: any
# message fails, but one that a page this project ships beside it is not
# installed yet, which mandoc looks for only among the system's pages, and
# that .Os names an operating system. Its .Os must be OS, the project and
# its version, as other packages' pages have it.
#   cmake -DMANDOC=<path> -DPAGE=<file> "-DOS=<name version>" -P Lint.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS MANDOC PAGE OS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(STRINGS "${PAGE}" os REGEX "^\\.Os")
if(NOT os STREQUAL ".Os ${OS}")
  message(FATAL_ERROR "${PAGE}: '${os}', not '.Os ${OS}'")
endif()
string(REGEX MATCH "^[^ ]+" os_name "${OS}")

set(ENV{LC_ALL} C)
execute_process(COMMAND "${MANDOC}" -T lint -W all "${PAGE}"
  OUTPUT_VARIABLE messages ERROR_VARIABLE errors RESULT_VARIABLE status)
get_filename_component(dir "${PAGE}" DIRECTORY)
string(REGEX REPLACE "\n$" "" messages "${messages}")
string(REPLACE "\n" ";" messages "${messages}")
set(faults "")
foreach(line IN LISTS messages)
  # mandoc wants the system's own pages to leave .Os to it; a package's
  # pages name the package, or groff shows "BSD" there.
  if(line MATCHES "STYLE: operating system explicitly specified: Os ${os_name} ")
    continue()
  endif()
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
