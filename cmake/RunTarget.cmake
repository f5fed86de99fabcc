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

# The README installs right after the run: `run` builds first whatever the
# default build does (the manual pages, the translations, PAUSE and its
# link), so that the install finds every file. Deferred to the end of the
# top folder, when every target is known.
function(fisika_run_depends_on_all dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    get_target_property(type ${target} TYPE)
    if(NOT excluded AND NOT target STREQUAL "run" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(run ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    get_property(excluded DIRECTORY "${subdir}" PROPERTY EXCLUDE_FROM_ALL)
    if(NOT excluded)
      fisika_run_depends_on_all("${subdir}")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}"
  CALL fisika_run_depends_on_all "${PROJECT_SOURCE_DIR}")
