# Runs the programs of an unpacked static package under strace, in each
# locale of LOCALES, in English and in Indonesian, and fails where one of
# them opens a shared object: a static program that loads one (a character
# set converter, and with it the system's C library) needs the system's C
# library after all. The programs run with standard input at end of file,
# PAUSE also with --help and on a terminal (script(1)), where it reads a
# key of the locale's character set.
#   cmake -DSTRACE=<strace> -DSCRIPT=<script> -DBIN=<unpacked bin folder>
#         -DPROGRAMS="<name> ..." -DWORK=<dir> -DLOCALES="<locale> ..."
#         -P LoadsNothing.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(REPLACE " " ";" LOCALES "${LOCALES}")
string(REPLACE " " ";" PROGRAMS "${PROGRAMS}")

# A key of each character set: é in UTF-8 and in ISO-8859-1, あ in EUC-JP.
function(key_of locale out)
  if(locale MATCHES "UTF-8$")
    set(${out} "\\303\\251" PARENT_SCOPE)
  elseif(locale MATCHES "ISO-8859-1$")
    set(${out} "\\351" PARENT_SCOPE)
  elseif(locale MATCHES "EUC-JP$")
    set(${out} "\\244\\242" PARENT_SCOPE)
  else()
    set(${out} "x" PARENT_SCOPE)
  endif()
endfunction()

set(failures "")
set(case 0)
foreach(locale IN LISTS LOCALES)
  key_of("${locale}" key)
  foreach(language IN ITEMS en id)
    set(environment LC_ALL=${locale} LANGUAGE=${language} "PATH=${BIN}:/usr/bin:/bin")
    set(runs "")
    foreach(program IN LISTS PROGRAMS)
      list(APPEND runs "${program}=>${BIN}/${program} < /dev/null")
    endforeach()
    list(APPEND runs "PAUSE --help=>${BIN}/PAUSE --help"
      "PAUSE on a terminal=>printf '${key}' | '${SCRIPT}' -qec '${BIN}/PAUSE' /dev/null")
    foreach(run IN LISTS runs)
      string(FIND "${run}" "=>" at)
      string(SUBSTRING "${run}" 0 ${at} what)
      math(EXPR at "${at} + 2")
      string(SUBSTRING "${run}" ${at} -1 command)
      math(EXPR case "${case} + 1")
      set(log "${WORK}/${case}.strace")
      execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env ${environment}
          "${STRACE}" -f -qq -e trace=open,openat,execve -o "${log}" sh -c "${command}"
        OUTPUT_QUIET ERROR_QUIET TIMEOUT 60 RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        list(APPEND failures "${what} in ${locale}, LANGUAGE=${language}: ${status}")
        continue()
      endif()
      # Each process is the last program it executed; only ours count, not
      # the shells and tools around them.
      file(STRINGS "${log}" lines)
      set(ours "")
      foreach(line IN LISTS lines)
        if(line MATCHES "^([0-9]+) +execve\\(\"([^\"]+)\".* = 0$")
          set(pid "${CMAKE_MATCH_1}")
          list(REMOVE_ITEM ours "${pid}")
          if(CMAKE_MATCH_2 MATCHES "^${BIN}/")
            list(APPEND ours "${pid}")
          endif()
        elseif(line MATCHES "^([0-9]+) +open(at)?\\([^\"]*\"([^\"]+\\.so(\\.[0-9.]+)?)\"")
          if(CMAKE_MATCH_1 IN_LIST ours)
            list(APPEND failures "${what} in ${locale}, LANGUAGE=${language} opens ${CMAKE_MATCH_3}")
          endif()
        endif()
      endforeach()
      if(ours STREQUAL "")
        list(APPEND failures "${what} in ${locale}, LANGUAGE=${language}: strace saw none of "
          "the package's programs run")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(REMOVE_DUPLICATES failures)
  list(JOIN failures "\n  " failures)
  message(FATAL_ERROR "A static program loads what the system has:\n  ${failures}")
endif()
