# Fails where PROGRAM needs a shared library of the C++ runtime, as READELF
# lists what it needs.

cmake_minimum_required(VERSION 3.25)

# readelf's words, in English.
set(ENV{LC_ALL} C)
execute_process(COMMAND "${READELF}" --dynamic "${PROGRAM}"
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} --dynamic ${PROGRAM} failed: ${failed}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
list(FILTER needed INCLUDE REGEX "\\[(libstdc\\+\\+|libgcc_s|libm)\\.")
if(needed)
  list(JOIN needed "\n" needed)
  message(FATAL_ERROR "${PROGRAM} needs the C++ runtime:\n${needed}")
endif()
