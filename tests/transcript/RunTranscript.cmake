# Runs one program and compares its standard output, byte for byte, with a
# golden transcript.
#
#   cmake -DGOLDEN=<file> -DPAUSE_WRITES=<what> -DSTDIN=<file> -DWORK=<dir>
#         [-DSTAND_IN=<file>] [-DINTERPRETER_PROMPT=<text>]
#         [-DSTDERR=empty|any] [-DLINE_END=LF|CRLF] [-DLOCALE=<name>]
#         "-DCOMMAND=<command>;<arg>..." -P RunTranscript.cmake
#
# The command is a list, not words after the script: cmake would take some of
# those as its own options (-L, -N) and drop them.
#
# The golden file holds the whole transcript of a run whose PAUSE writes the
# marker line "<PAUSE>". PAUSE_WRITES says what the pause of this run writes
# in that line's place:
#   marker    the marker line itself
#   nothing   nothing at all (no PAUSE was found)
#   prompt    the stand-in's line, as the file STAND_IN holds it
#   interpreter  what the command interpreter's own pause writes: it is its
#             own, but it must not be empty and must hold INTERPRETER_PROMPT
# Every line end of the golden file is written as LINE_END. LOCALE, where the
# run is in one, must be installed. The command's exit
# status must be 0. WORK is a folder of this run's own for what it captures.

cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/Golden.cmake")
set(marker "${golden_marker}")

foreach(var IN ITEMS GOLDEN PAUSE_WRITES STDIN WORK COMMAND)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT DEFINED STDERR)
  set(STDERR any)
endif()
if(NOT DEFINED LINE_END)
  set(LINE_END LF)
endif()

set(command "${COMMAND}")

read_golden("${GOLDEN}" before after)

if(PAUSE_WRITES STREQUAL "marker")
  set(pause_output "${marker}")
elseif(PAUSE_WRITES STREQUAL "nothing")
  set(pause_output "")
elseif(PAUSE_WRITES STREQUAL "prompt")
  if(NOT DEFINED STAND_IN)
    message(FATAL_ERROR "STAND_IN is not set")
  endif()
  file(READ "${STAND_IN}" pause_output)
elseif(PAUSE_WRITES STREQUAL "interpreter")
  if(NOT INTERPRETER_PROMPT)
    message(FATAL_ERROR "INTERPRETER_PROMPT is not set")
  endif()
else()
  message(FATAL_ERROR "PAUSE_WRITES must be marker, nothing, prompt or interpreter")
endif()

if(LINE_END STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" before "${before}")
  string(REPLACE "\n" "\r\n" after "${after}")
elseif(NOT LINE_END STREQUAL "LF")
  message(FATAL_ERROR "LINE_END must be LF or CRLF")
endif()

# A run in a locale that is not installed would be in English: it skips,
# saying what makes it, rather than show a diff.
if(LOCALE)
  include("${CMAKE_CURRENT_LIST_DIR}/../Locales.cmake")
  skip_without_locales("${LOCALE}")
endif()

set(work "${WORK}")
file(MAKE_DIRECTORY "${work}")
execute_process(
  COMMAND ${command}
  INPUT_FILE "${STDIN}"
  OUTPUT_FILE "${work}/stdout"
  ERROR_FILE "${work}/stderr"
  RESULT_VARIABLE status
  TIMEOUT 60)

# Bytes are compared as hex, so that nothing in the output (a NUL, a CR) can
# slip through a text comparison.
function(to_hex text out)
  file(WRITE "${work}/text" "${text}")
  file(READ "${work}/text" hex HEX)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Shows bytes given as hex, control characters escaped, so that a wrong line
# end is visible. From hex, as file(READ) would drop the CRs.
function(visible_bytes hex out)
  set(text "")
  string(LENGTH "${hex}" length)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR code "0x${byte}")
    if(byte STREQUAL "0d")
      string(APPEND text "\\r")
    elseif(byte STREQUAL "0a")
      string(APPEND text "\\n\n")
    elseif(code LESS 32 OR code GREATER 126)
      string(APPEND text "\\x${byte}")
    else()
      string(ASCII ${code} char)
      string(APPEND text "${char}")
    endif()
    math(EXPR at "${at} + 2")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${work}/stdout" actual_hex HEX)
file(READ "${work}/stderr" errors)

set(failures "")
if(NOT status STREQUAL "0")
  list(APPEND failures "exit status is '${status}', not 0")
endif()

if(PAUSE_WRITES STREQUAL "interpreter")
  # Before and after must stand exactly at the start and at the end, and
  # between them the interpreter's prompt.
  to_hex("${before}" before_hex)
  to_hex("${after}" after_hex)
  to_hex("${INTERPRETER_PROMPT}" prompt_hex)
  string(LENGTH "${actual_hex}" actual_length)
  string(LENGTH "${before_hex}" before_length)
  string(LENGTH "${after_hex}" after_length)
  math(EXPR middle_length "${actual_length} - ${before_length} - ${after_length}")
  if(middle_length LESS 0)
    list(APPEND failures "standard output is shorter than the transcript")
  else()
    string(SUBSTRING "${actual_hex}" 0 ${before_length} actual_start)
    string(SUBSTRING "${actual_hex}" ${before_length} ${middle_length} actual_middle)
    math(EXPR end_start "${actual_length} - ${after_length}")
    string(SUBSTRING "${actual_hex}" ${end_start} -1 actual_end)
    if(NOT actual_start STREQUAL before_hex OR NOT actual_end STREQUAL after_hex)
      list(APPEND failures "standard output does not start and end as the transcript")
    endif()
    # Hex digits pair up, so a match must start at an even offset.
    string(REGEX MATCH "^(..)*${prompt_hex}" prompt_found "${actual_middle}")
    if(NOT prompt_found)
      list(APPEND failures "no '${INTERPRETER_PROMPT}' from the pause between lines 10 and 12")
    endif()
  endif()
  set(expected "${before}<the pause's ${INTERPRETER_PROMPT}...>${after}")
else()
  set(expected "${before}${pause_output}${after}")
  to_hex("${expected}" expected_hex)
  if(NOT actual_hex STREQUAL expected_hex)
    list(APPEND failures "standard output differs from the transcript")
  endif()
endif()

if(STDERR STREQUAL "empty" AND NOT errors STREQUAL "")
  list(APPEND failures "standard error is not empty")
endif()

if(failures)
  to_hex("${expected}" expected_hex)
  visible_bytes("${expected_hex}" expected)
  visible_bytes("${actual_hex}" actual)
  list(JOIN failures "\n  " failures)
  message(NOTICE
    "--- expected standard output\n${expected}\n"
    "--- actual standard output\n${actual}\n"
    "--- standard error\n${errors}")
  message(FATAL_ERROR "${command}\n  ${failures}")
endif()
