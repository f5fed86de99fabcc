# The `run` target: both programs, one after the other, in the terminal, so
# that each pause can be answered. They find the PAUSE stand-in beside them.

set(run_env "")
if(TARGET PAUSE)
  set(run_env
    "${CMAKE_COMMAND}" -E env --modify "PATH=path_list_prepend:$<TARGET_FILE_DIR:PAUSE>" --)
endif()

add_custom_target(run
  COMMAND ${run_env} ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:sinyal>"
  COMMAND ${run_env} ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:kecepatan>"
  COMMENT "Running sinyal, then kecepatan"
  USES_TERMINAL
  VERBATIM)
# A directory of a target's does not make the target a dependency.
if(TARGET PAUSE)
  add_dependencies(run PAUSE)
endif()
