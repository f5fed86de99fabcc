# Builds the project again as another builder would, makes the package again
# and checks that it is byte for byte the one in FIRST. The second build runs
# in a folder of its own, later, with one job, and with a time zone, a umask,
# a locale and a HOME of its own, unlike any developer's or CI's, and, run
# as root, as another user.
# It is built with the first build's generator (BUILD_GENERATOR): where each
# runs the compiler is in what is built (DW_AT_comp_dir), and a packager's
# machine may have no other.
#   cmake -DSOURCE_DIR=<dir> -DINITIAL_CACHE=<file> -DBUILD_GENERATOR=<cmake -G>
#         -DGENERATOR=<cpack -G> -DFIRST=<dir> -DWORK=<dir> -P Reproducible.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/build" "${WORK}/home")
# The builder's git trusts the checkout, whoever owns it.
file(WRITE "${WORK}/home/.gitconfig" "[safe]\n\tdirectory = ${SOURCE_DIR}\n")
# The umask is the shell's to set; "$@" is the command as it is.
set(builder "${CMAKE_COMMAND}" -E env
  TZ=Asia/Jakarta LC_ALL=id_ID.UTF-8 LANG=id_ID.UTF-8 LANGUAGE=id "HOME=${WORK}/home")
# Run as root, the first build was root's: the second is nobody's (65534),
# whose packages would otherwise say so. Anyone else's first build is no
# root's, and the package test finds its owner in the package already.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  find_program(SETPRIV setpriv REQUIRED)
  set(nobody "${SETPRIV}" --reuid=65534 --regid=65534 --clear-groups)
  execute_process(COMMAND ${nobody} cat "${SOURCE_DIR}/CMakeLists.txt"
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE readable)
  if(readable EQUAL 0)
    execute_process(COMMAND chown -R 65534:65534 "${WORK}" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND builder ${nobody})
  else()
    # A checkout in /root, say: the package's owner is still checked in it.
    message(STATUS "Built again as root: nobody cannot read ${SOURCE_DIR}")
  endif()
endif()
list(APPEND builder sh -c "umask 077 && exec \"$@\"" sh)
foreach(step IN ITEMS configure build package)
  if(step STREQUAL "configure")
    set(command "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}/build" -G "${BUILD_GENERATOR}"
      -C "${INITIAL_CACHE}")
  elseif(step STREQUAL "build")
    set(command "${CMAKE_COMMAND}" --build "${WORK}/build" --parallel 1)
  else()
    set(command "${CMAKE_CPACK_COMMAND}" -G "${GENERATOR}" -B "${WORK}/out")
  endif()
  execute_process(COMMAND ${builder} ${command} WORKING_DIRECTORY "${WORK}/build"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${step} failed:\n${output}")
  endif()
endforeach()

file(GLOB packages RELATIVE "${FIRST}" "${FIRST}/*.deb" "${FIRST}/*.rpm" "${FIRST}/*.tar.gz"
  "${FIRST}/*.zip")
if(NOT packages)
  message(FATAL_ERROR "no package in ${FIRST}")
endif()
foreach(package IN LISTS packages)
  foreach(file IN ITEMS "${package}" "${package}.sha256")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
      "${FIRST}/${file}" "${WORK}/out/${file}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      # diffoscope, where there is one, tells how.
      set(how "")
      find_program(DIFFOSCOPE diffoscope)
      if(DIFFOSCOPE)
        execute_process(COMMAND "${DIFFOSCOPE}" --text - "${FIRST}/${file}" "${WORK}/out/${file}"
          OUTPUT_VARIABLE how ERROR_QUIET)
      endif()
      message(FATAL_ERROR "${file} differs when built again in ${WORK}\n${how}")
    endif()
  endforeach()
endforeach()
