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

# `shellcheck` fails on any finding in a shell script of the project
# (cmake/ShellCheck.cmake says which files are scripts).
find_program(SHELLCHECK_EXECUTABLE shellcheck)
if(SHELLCHECK_EXECUTABLE)
  add_custom_target(shellcheck
    COMMAND "${CMAKE_COMMAND}" "-DSHELLCHECK=${SHELLCHECK_EXECUTABLE}"
      "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" -P "${PROJECT_SOURCE_DIR}/cmake/ShellCheck.cmake"
    COMMENT "Running shellcheck"
    VERBATIM)
endif()
