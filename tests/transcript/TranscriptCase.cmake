# transcript_case(), for the tests of every folder: runs a program with
# standard input at end of file and compares what it writes with its golden
# transcript in tests/golden/ (see RunTranscript.cmake).

set(transcript_empty_input "${CMAKE_CURRENT_BINARY_DIR}/empty-input")
file(WRITE "${transcript_empty_input}" "")
set(transcript_no_pause_dir "${CMAKE_CURRENT_BINARY_DIR}/no-pause")
file(MAKE_DIRECTORY "${transcript_no_pause_dir}")

# transcript_case(<program> <case> PAUSE <kind> [INDONESIAN]
#                 [FROM <dir> REQUIRES <fixture>] [IN <dir>] [WINE <prefix>]
#                 [LAUNCHER <command>...] [ARGS <arg>...])
#
# PAUSE says which PAUSE the run finds:
#   marker       a test PAUSE that writes the marker line
#   failing      the same, but it fails
#   none         no PAUSE anywhere on PATH
#   stand-in     the project's own PAUSE, from the build
#   own          the project's own PAUSE, which the program must put on PATH
#                itself: PATH holds only the system's /usr/bin and /bin
#   interpreter  the command interpreter's own (Windows), which must write its
#                prompt
# A Linux run is in the C locale, whatever the developer's is; INDONESIAN
# runs it in id_ID.UTF-8 instead, where the stand-in speaks Indonesian and
# the programs' own lines stay as they are.
# FROM runs the program, and the stand-in, from an unpacked package instead of
# the build; the fixture REQUIRES unpacks it. IN runs it from that working
# folder instead of the tests' (FROM may then be relative). WINE runs a
# Windows program in that wine prefix (see tests/wine/Wine.cmake); a case in
# a prefix other than win32 is named after it. LAUNCHER runs the program (valgrind, say); it must keep
# the transcript and the exit status as they are.
function(transcript_case program case)
  cmake_parse_arguments(PARSE_ARGV 2 arg "INDONESIAN" "PAUSE;FROM;REQUIRES;IN;WINE" "LAUNCHER;ARGS")
  set(name "${program}.${case}")
  get_filename_component(tests_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}" DIRECTORY)
  set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  if(arg_WINE)
    set(emulator "${wine_launcher_${arg_WINE}}")
    if(NOT arg_WINE STREQUAL "win32")
      set(name "${arg_WINE}.${name}")
    endif()
  endif()
  if(arg_FROM)
    set(executable "${arg_FROM}/${program}${CMAKE_EXECUTABLE_SUFFIX}")
    set(bin_dir "${arg_FROM}")
  else()
    set(executable "$<TARGET_FILE:${program}>")
    set(bin_dir "$<TARGET_FILE_DIR:sinyal>")
  endif()
  set(path_change "")
  set(line_end LF)
  set(stderr empty)
  set(stand_in "${tests_dir}/golden/stand-in.C")
  set(lang C)
  if(arg_INDONESIAN)
    set(stand_in "${tests_dir}/golden/stand-in.id")
    set(lang id_ID.UTF-8)
  endif()
  if(arg_PAUSE STREQUAL "marker")
    set(writes marker)
    set(path_change "PATH=path_list_prepend:${tests_dir}/fake-pause/marker")
  elseif(arg_PAUSE STREQUAL "failing")
    set(writes marker)
    set(path_change "PATH=path_list_prepend:${tests_dir}/fake-pause/failing")
  elseif(arg_PAUSE STREQUAL "none")
    # The shell says on standard error that it found no PAUSE.
    set(writes nothing)
    set(stderr any)
    set(path_change "PATH=set:${transcript_no_pause_dir}")
  elseif(arg_PAUSE STREQUAL "stand-in")
    set(writes prompt)
    set(path_change "PATH=path_list_prepend:${bin_dir}")
  elseif(arg_PAUSE STREQUAL "own")
    set(writes prompt)
    set(path_change "PATH=set:/usr/bin:/bin")
  elseif(arg_PAUSE STREQUAL "interpreter")
    # The console writes every line end as CRLF; what the interpreter's pause
    # writes, to either stream, is its own, but for the prompt in English.
    set(writes interpreter)
    set(stderr any)
    set(line_end CRLF)
  else()
    message(FATAL_ERROR "unknown PAUSE kind '${arg_PAUSE}'")
  endif()

  add_test(NAME "${name}"
    COMMAND "${CMAKE_COMMAND}"
      "-DGOLDEN=${tests_dir}/golden/${program}.stdout"
      "-DPAUSE_WRITES=${writes}"
      "-DSTAND_IN=${stand_in}"
      "-DINTERPRETER_PROMPT=Press any key to continue"
      "-DSTDERR=${stderr}"
      "-DLINE_END=${line_end}"
      "-DSTDIN=${transcript_empty_input}"
      "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunTranscript.cmake"
      -- ${arg_LAUNCHER} ${emulator} "${executable}" ${arg_ARGS})
  set_tests_properties("${name}" PROPERTIES LABELS transcript TIMEOUT 120)
  if(arg_LAUNCHER)
    set_property(TEST "${name}" APPEND PROPERTY LABELS memcheck)
  endif()
  if(arg_REQUIRES)
    set_property(TEST "${name}" APPEND PROPERTY FIXTURES_REQUIRED "${arg_REQUIRES}")
    set_property(TEST "${name}" APPEND PROPERTY LABELS package)
  endif()
  if(arg_IN)
    set_property(TEST "${name}" PROPERTY WORKING_DIRECTORY "${arg_IN}")
  endif()
  if(arg_WINE)
    use_wine("${name}" ${arg_WINE})
  endif()
  if(NOT WIN32)
    set_property(TEST "${name}" PROPERTY ENVIRONMENT_MODIFICATION
      LC_ALL=unset: LC_MESSAGES=unset: LANGUAGE=unset: LANG=set:${lang} ${path_change})
  elseif(path_change)
    set_property(TEST "${name}" PROPERTY ENVIRONMENT_MODIFICATION "${path_change}")
  endif()
endfunction()
