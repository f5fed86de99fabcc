# transcript_case(), for the tests of every folder: runs a program with
# standard input at end of file and compares what it writes with its golden
# transcript in tests/golden/ (see RunTranscript.cmake).

set(transcript_empty_input "${CMAKE_CURRENT_BINARY_DIR}/empty-input")
file(WRITE "${transcript_empty_input}" "")
set(transcript_no_pause_dir "${CMAKE_CURRENT_BINARY_DIR}/no-pause")
file(MAKE_DIRECTORY "${transcript_no_pause_dir}")

# A cross build's programs run under the emulator, and so must the PAUSE that
# their shell runs: tests/emulated-pause/PAUSE, first on PATH, runs the next
# PAUSE on PATH under it. transcript_emulator is the emulator's command as
# FISIKA_TEST_EMULATOR gives it, words separated by spaces.
set(transcript_emulator "")
set(transcript_emulated_pause "")
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " transcript_emulator)
  get_filename_component(transcript_tests_dir "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
  set(transcript_emulated_pause
    "PATH=path_list_prepend:${transcript_tests_dir}/emulated-pause"
    "FISIKA_TEST_EMULATOR=set:${transcript_emulator}")
endif()

# Whether the kernel runs the target's executables, so that a shell script
# can run them: itself (an x86-64 kernel runs i386's), or through an
# emulator that binfmt_misc hands them to. Debian's qemu-user-binfmt
# registers qemu-<processor>, by qemu's name for it where the toolchain file
# gives one (qemu-arm for armv7l).
set(transcript_binfmt FALSE)
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(transcript_probe "${CMAKE_CURRENT_BINARY_DIR}/kernel-runs-it")
  file(WRITE "${transcript_probe}.cpp" "int main() { return 0; }\n")
  try_compile(transcript_probe_built "${transcript_probe}.build" SOURCES "${transcript_probe}.cpp"
    COPY_FILE "${transcript_probe}")
  if(transcript_probe_built)
    execute_process(COMMAND "${transcript_probe}" RESULT_VARIABLE transcript_probe_status
      OUTPUT_QUIET ERROR_QUIET)
    if(transcript_probe_status STREQUAL "0")
      set(transcript_binfmt TRUE)
    endif()
  endif()
  set(transcript_handler_name "qemu-${CMAKE_SYSTEM_PROCESSOR}")
  if(FISIKA_BINFMT_HANDLER)
    set(transcript_handler_name "${FISIKA_BINFMT_HANDLER}")
  endif()
  set(transcript_handler "/proc/sys/fs/binfmt_misc/${transcript_handler_name}")
  if(NOT transcript_binfmt AND EXISTS "${transcript_handler}" AND EXISTS /proc/sys/fs/binfmt_misc/status)
    file(STRINGS /proc/sys/fs/binfmt_misc/status transcript_binfmt_status LIMIT_COUNT 1)
    file(STRINGS "${transcript_handler}" transcript_handler_status LIMIT_COUNT 1)
    if(transcript_binfmt_status STREQUAL "enabled" AND transcript_handler_status STREQUAL "enabled")
      set(transcript_binfmt TRUE)
    endif()
  endif()
  if(NOT transcript_binfmt)
    message(STATUS "Launcher script tests disabled: this machine's kernel runs no "
      "${CMAKE_SYSTEM_PROCESSOR} executable (no binfmt_misc handler ${transcript_handler_name}; "
      "Debian: apt-get install qemu-user-binfmt)")
  endif()
endif()

# transcript_case(<program> <case> PAUSE <kind> [INDONESIAN]
#                 [FROM <dir> | PAUSE_FROM <dir>] [REQUIRES <fixture>] [IN <dir>]
#                 [WINE <prefix>] [LAUNCHER <command>...] [ARGS <arg>...])
#
# PAUSE says which PAUSE the run finds:
#   marker       a test PAUSE that writes the marker line
#   failing      the same, but it fails
#   none         no PAUSE anywhere on PATH
#   stand-in     the project's own PAUSE, from the build or the installed copy
#                under test (a cross build's through
#                tests/emulated-pause/PAUSE, under the emulator)
#   own          the project's own PAUSE, which the program must put on PATH
#                itself: PATH holds only the system's /usr/bin and /bin. Such
#                a program is a launcher script, which the machine's shell
#                runs: a cross build's case is labelled binfmt, and disabled
#                unless binfmt_misc runs the target's executables.
#   interpreter  the command interpreter's own (Windows), which must write its
#                prompt
# A Linux run is in the C locale, whatever the developer's is; INDONESIAN
# runs it in id_ID.UTF-8 instead, where the stand-in speaks Indonesian and
# the programs' own lines stay as they are.
# FROM runs the program, and the stand-in, from an unpacked package instead of
# the build; PAUSE_FROM only the stand-in, the program being the build's (a
# test program); the fixture REQUIRES unpacks it. IN runs it from that working
# folder instead of the tests' (FROM may then be relative). WINE runs a
# Windows program in that wine prefix (see tests/wine/Wine.cmake); a case in
# a prefix other than win32 is named after it. LAUNCHER runs the program
# (valgrind, say); it must keep the transcript and the exit status as they
# are. Standard input is at end of file, or holds
# tests/golden/<program>.stdin where there is one.
function(transcript_case program case)
  cmake_parse_arguments(PARSE_ARGV 2 arg "INDONESIAN" "PAUSE;FROM;PAUSE_FROM;REQUIRES;IN;WINE"
    "LAUNCHER;ARGS")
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
    # One of the programs under test (tests/CMakeLists.txt), or a test
    # program of the build's.
    if(DEFINED tested_${program})
      set(executable "${tested_${program}}")
    else()
      set(executable "$<TARGET_FILE:${program}>")
    endif()
    set(bin_dir "${tested_bin_dir}")
  endif()
  if(arg_PAUSE_FROM)
    set(bin_dir "${arg_PAUSE_FROM}")
  endif()
  set(input "${transcript_empty_input}")
  if(EXISTS "${tests_dir}/golden/${program}.stdin")
    set(input "${tests_dir}/golden/${program}.stdin")
  endif()
  set(path_change "")
  set(line_end LF)
  set(stderr empty)
  set(stand_in "${tests_dir}/golden/stand-in.C")
  set(lang C)
  set(locale "") # one that must be installed
  if(arg_INDONESIAN)
    set(stand_in "${tests_dir}/golden/stand-in.id")
    set(lang id_ID.UTF-8)
    set(locale "${lang}")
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
    set(path_change "PATH=path_list_prepend:${bin_dir}" ${transcript_emulated_pause})
  elseif(arg_PAUSE STREQUAL "own")
    set(writes prompt)
    set(path_change "PATH=set:/usr/bin:/bin")
    if(NOT WIN32)
      set(emulator "")
    endif()
  elseif(arg_PAUSE STREQUAL "interpreter")
    # The console writes every line end as CRLF; what the interpreter's pause
    # writes, to either stream, is its own, but for the prompt in English.
    set(writes interpreter)
    set(stderr any)
    set(line_end CRLF)
  else()
    message(FATAL_ERROR "unknown PAUSE kind '${arg_PAUSE}'")
  endif()

  set(command ${arg_LAUNCHER} ${emulator} "${executable}" ${arg_ARGS})
  add_test(NAME "${name}"
    COMMAND "${CMAKE_COMMAND}"
      "-DGOLDEN=${tests_dir}/golden/${program}.stdout"
      "-DPAUSE_WRITES=${writes}"
      "-DSTAND_IN=${stand_in}"
      "-DINTERPRETER_PROMPT=Press any key to continue"
      "-DSTDERR=${stderr}"
      "-DLINE_END=${line_end}"
      "-DLOCALE=${locale}"
      "-DSTDIN=${input}"
      "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}"
      "-DCOMMAND=${command}"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunTranscript.cmake")
  set_tests_properties("${name}" PROPERTIES LABELS transcript TIMEOUT 120)
  if(locale)
    set_property(TEST "${name}" PROPERTY SKIP_REGULAR_EXPRESSION "${locales_skipped}")
  endif()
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
  if(arg_PAUSE STREQUAL "own" AND CMAKE_CROSSCOMPILING AND NOT WIN32)
    set_property(TEST "${name}" APPEND PROPERTY LABELS binfmt)
    if(NOT transcript_binfmt)
      set_property(TEST "${name}" PROPERTY DISABLED TRUE)
    endif()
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
