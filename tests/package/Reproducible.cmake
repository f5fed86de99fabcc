# Builds the project again as another builder would, makes the package again
# and checks that it is byte for byte the one in FIRST. The second build runs
# in a folder of its own, later, with one job, and with a time zone, a umask,
# a locale and a HOME of its own, unlike any developer's or CI's.
#   cmake -DSOURCE_DIR=<dir> -DINITIAL_CACHE=<file> -DGENERATOR=<cpack -G>
#         -DFIRST=<dir> -DWORK=<dir> -P Reproducible.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/build" "${WORK}/home")
# The umask is the shell's to set; "$@" is the command as it is.
set(builder "${CMAKE_COMMAND}" -E env
  TZ=Asia/Jakarta LC_ALL=id_ID.UTF-8 LANG=id_ID.UTF-8 LANGUAGE=id "HOME=${WORK}/home"
  sh -c "umask 077 && exec \"$@\"" sh)
foreach(step IN ITEMS configure build package)
  if(step STREQUAL "configure")
    set(command "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}/build" -G Ninja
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

file(GLOB packages RELATIVE "${FIRST}" "${FIRST}/*.deb" "${FIRST}/*.tar.gz" "${FIRST}/*.zip")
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
