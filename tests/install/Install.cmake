# Installs the build into an empty root, as a packager's
# `DESTDIR=<root> cmake --install` would, and checks that each link LINKS
# names ("<path> -> <target>") reads back as its target, and that no path
# ABSENT names is there.
#   cmake -DBUILD=<dir> -DROOT=<dir> [-DLINKS=<link>;...] [-DABSENT=<path>;...]
#         -P Install.cmake

file(REMOVE_RECURSE "${ROOT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${ROOT}"
    "${CMAKE_COMMAND}" --install "${BUILD}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "DESTDIR=${ROOT} cmake --install ${BUILD} failed")
endif()

foreach(link IN LISTS LINKS)
  string(REGEX MATCH "^(.*) -> (.*)$" link "${link}")
  set(path "${CMAKE_MATCH_1}")
  set(target "${CMAKE_MATCH_2}")
  set(actual "")
  if(IS_SYMLINK "${path}")
    file(READ_SYMLINK "${path}" actual)
  endif()
  if(NOT actual STREQUAL target)
    message(FATAL_ERROR "${path} is not a symbolic link to '${target}' (it reads '${actual}')")
  endif()
endforeach()

foreach(path IN LISTS ABSENT)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(FATAL_ERROR "${path} is installed")
  endif()
endforeach()
