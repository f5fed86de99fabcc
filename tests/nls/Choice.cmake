# How FISIKA_NLS is decided, configure after configure, as a user meets it:
# AUTO builds the translations once gettext's tools are found, also in a
# build folder first configured without them; an explicit OFF stays off with
# the tools there; an explicit ON without them stops the configure. The
# tools are hidden by leaving every folder that holds one out of CMake's
# search (CMAKE_IGNORE_PATH); libintl is glibc's and stays found.
#
#   cmake -DSOURCE_DIR=<dir> -DWORK=<dir> -DGENERATOR=<generator>
#         -DMAKE_PROGRAM=<path> -DCXX_COMPILER=<path> -P Choice.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS SOURCE_DIR WORK GENERATOR MAKE_PROGRAM CXX_COMPILER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(ENV{LC_ALL} C)
file(REMOVE_RECURSE "${WORK}")

# Every folder a gettext tool could be found in.
set(path "$ENV{PATH}")
string(REPLACE ":" ";" path "${path}")
set(hidden "")
foreach(dir IN LISTS path ITEMS /usr/bin /bin /usr/local/bin)
  foreach(tool IN ITEMS msgfmt xgettext msgmerge)
    if(EXISTS "${dir}/${tool}" AND NOT dir IN_LIST hidden)
      list(APPEND hidden "${dir}")
    endif()
  endforeach()
endforeach()
if(NOT hidden)
  message(FATAL_ERROR "no gettext tools on PATH to hide: nothing to show")
endif()
file(MAKE_DIRECTORY "${WORK}")
set(hide "${WORK}/hide.cmake")
file(WRITE "${hide}" "set(CMAKE_IGNORE_PATH [==[${hidden}]==] CACHE STRING \"\")\n")

# Each step: the build folder; what the configure is told of FISIKA_NLS, if
# anything; whether the tools are hidden from it (hide), found again (show)
# or left as the folder's cache has them; and what it must come to:
# translated (the build makes a catalog), english, or failed.
set(steps
  "auto||hide|english"
  "auto||show|translated"
  "auto|||translated"
  "off|OFF||english"
  "off|||english"
  "off|AUTO||translated"
  "on|ON|hide|failed")

set(failures "")
set(number 0)
foreach(step IN LISTS steps)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" step "${step}")
  list(GET step 0 folder)
  list(GET step 1 choice)
  list(GET step 2 tools)
  list(GET step 3 wanted)
  set(arguments "")
  if(NOT choice STREQUAL "")
    list(APPEND arguments "-DFISIKA_NLS=${choice}")
  endif()
  if(tools STREQUAL "hide")
    list(APPEND arguments -C "${hide}")
  elseif(tools STREQUAL "show")
    list(APPEND arguments -UCMAKE_IGNORE_PATH)
  endif()
  set(build "${WORK}/${folder}")
  set(first "")
  if(NOT EXISTS "${build}/CMakeCache.txt")
    set(first -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
      "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DFISIKA_DEVELOPER_MODE=OFF -DBUILD_TESTING=OFF)
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" ${first} ${arguments}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(came "failed")
  if(status EQUAL 0)
    # Whatever the generator (dh's is Unix Makefiles): this configure's
    # install script takes in po/'s where it makes the catalogs.
    file(READ "${build}/cmake_install.cmake" rules)
    if(rules MATCHES "/po/cmake_install\\.cmake")
      set(came translated)
    else()
      set(came english)
    endif()
  endif()
  if(NOT came STREQUAL wanted)
    list(APPEND failures "step ${number} (${folder}, FISIKA_NLS '${choice}', tools '${tools}'): "
      "${came}, not ${wanted}:\n${output}")
  elseif(came STREQUAL "failed" AND NOT output MATCHES "apt-get install gettext")
    list(APPEND failures "step ${number} (${folder}): the configure failed without saying what to install:\n${output}")
  elseif(came STREQUAL "english" AND tools STREQUAL "hide" AND NOT output MATCHES "English only")
    list(APPEND failures "step ${number} (${folder}): English only, without saying so:\n${output}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
