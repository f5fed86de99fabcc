# Fails where clang-format would change a C or C++ source or header of the
# project's own folders. The files are found here, when the check runs: a
# glob at configure time would have the build re-run CMake every time to
# see whether they changed.
#   cmake -DCLANG_FORMAT=<clang-format> -DSOURCE_DIR=<dir> -P FormatCheck.cmake

cmake_minimum_required(VERSION 3.25)

set(patterns "")
foreach(folder IN ITEMS sinyal kecepatan pause tests bench)
  foreach(extension IN ITEMS c cpp h hpp)
    list(APPEND patterns "${SOURCE_DIR}/${folder}/*.${extension}")
  endforeach()
endforeach()
file(GLOB_RECURSE sources ${patterns})
list(SORT sources)
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "clang-format would change the sources above")
endif()
