# Static checks, as targets: `format-check` fails on code that clang-format
# would change, `cppcheck` on any cppcheck finding, `shellcheck` on any
# shellcheck finding. clang-tidy runs as part of the build in the clang preset
# (CMAKE_CXX_CLANG_TIDY).

find_program(CLANG_FORMAT_EXECUTABLE clang-format)
if(CLANG_FORMAT_EXECUTABLE)
  add_custom_target(format-check
    COMMAND "${CMAKE_COMMAND}" "-DCLANG_FORMAT=${CLANG_FORMAT_EXECUTABLE}"
      "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" -P "${PROJECT_SOURCE_DIR}/cmake/FormatCheck.cmake"
    COMMENT "Checking the format of the sources"
    VERBATIM)
endif()

find_program(CPPCHECK_EXECUTABLE cppcheck)
if(CPPCHECK_EXECUTABLE)
  # Without GoogleTest's headers cppcheck cannot see that the test macros use
  # the parameter structs' members.
  add_custom_target(cppcheck
    COMMAND "${CPPCHECK_EXECUTABLE}"
      "--project=${PROJECT_BINARY_DIR}/compile_commands.json"
      --library=googletest --library=posix
      --enable=warning,style,performance,portability
      --std=c++17 --inline-suppr --error-exitcode=1 --quiet
      --suppress=missingIncludeSystem
      "--suppress=unusedStructMember:${PROJECT_SOURCE_DIR}/tests/*"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Running cppcheck"
    VERBATIM)
endif()

# `shellcheck` fails on any finding in a shell script of the project: a file
# named *.sh or *.sh.in, or one whose first line runs sh or bash, in the
# folders that hold them. A link is checked once, as the file it names.
find_program(SHELLCHECK_EXECUTABLE shellcheck)
if(SHELLCHECK_EXECUTABLE)
  set(script_candidates "")
  foreach(folder IN ITEMS .ci scripts tests packaging cmake bench)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*")
    list(APPEND script_candidates ${found})
  endforeach()
  set(shell_scripts "")
  foreach(candidate IN LISTS script_candidates)
    get_filename_component(real "${candidate}" REALPATH)
    if(real MATCHES "\\.sh(\\.in)?$")
      list(APPEND shell_scripts "${real}")
      continue()
    endif()
    file(STRINGS "${real}" first_line LIMIT_COUNT 1 LIMIT_INPUT 200)
    if(first_line MATCHES "^#! *(/usr)?/bin/(env +)?(ba|da)?sh( |$)")
      list(APPEND shell_scripts "${real}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES shell_scripts)
  list(SORT shell_scripts)
  add_custom_target(shellcheck
    COMMAND "${SHELLCHECK_EXECUTABLE}" --severity=style --format=gcc
      ${shell_scripts}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Running shellcheck"
    VERBATIM)
endif()
