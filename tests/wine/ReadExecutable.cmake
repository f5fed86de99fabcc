# What the Check*.cmake scripts share: the variables a script must be given,
# and what a binutils tool prints of the executable. The tool runs in the C
# locale, since binutils translates what it prints.

function(require_variables)
  foreach(var IN LISTS ARGN)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${var} is not set")
    endif()
  endforeach()
endfunction()

# read_executable(<out> <tool> <arg>...): runs the tool and puts what it
# printed into <out>; fails if the tool does.
function(read_executable out)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C ${ARGN}
    OUTPUT_VARIABLE text
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status}): ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
