# The .tar.gz's launcher run from a copy of the package in a folder whose
# name PATH cannot hold: with a colon (its PATH entry would be two, one of
# them a folder relative to the working folder) and ending in a newline
# (which a shell's $(...) drops, naming another folder). In each it refuses
# with a plain message, and none of the programs that a wrong PATH or a
# wrong folder would run runs: each of those writes "wrong program".
#
# -DTOP=<the unpacked package's top folder> -DPROGRAM=<a launcher's name>
# -DWORK=<a scratch folder>

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(impostor "#!/bin/sh\necho wrong program\n")
foreach(folder IN ITEMS "x/bin" "pkg/bin")
  file(MAKE_DIRECTORY "${WORK}/${folder}")
  foreach(name IN ITEMS PAUSE "${PROGRAM}")
    file(CONFIGURE OUTPUT "${WORK}/${folder}/${name}" CONTENT "${impostor}" @ONLY)
    file(CHMOD "${WORK}/${folder}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endforeach()
endforeach()

set(failed "")
foreach(name IN ITEMS "pkg:x" "pkg\n")
  set(copy "${WORK}/${name}")
  file(MAKE_DIRECTORY "${copy}")
  file(COPY "${TOP}/" DESTINATION "${copy}")
  execute_process(COMMAND "${copy}/${PROGRAM}"
    WORKING_DIRECTORY "${WORK}"
    INPUT_FILE /dev/null
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  string(REPLACE "\n" "\\n" shown "${name}")
  if(status EQUAL 0 OR out MATCHES "wrong program" OR NOT err MATCHES "colon or a newline")
    string(APPEND failed "\n  in '${shown}': status ${status}, output '${out}', errors '${err}'")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failed)
  message(FATAL_ERROR "the launcher ran from a folder PATH cannot hold:${failed}")
endif()
