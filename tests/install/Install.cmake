# Installs the build into an empty prefix, as a user's cmake --install would,
# and checks that each link LINKS names ("<path> -> <target>", relative to
# the prefix) reads back as its target, and that no path ABSENT names is
# there.
#   cmake -DBUILD=<dir> -DPREFIX=<dir> [-DLINKS=<link>;...] [-DABSENT=<path>;...]
#         -P Install.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} --prefix ${PREFIX} failed")
endif()

foreach(link IN LISTS LINKS)
  string(REGEX MATCH "^(.*) -> (.*)$" link "${link}")
  set(path "${PREFIX}/${CMAKE_MATCH_1}")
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
  if(EXISTS "${PREFIX}/${path}" OR IS_SYMLINK "${PREFIX}/${path}")
    message(FATAL_ERROR "${PREFIX}/${path} is installed")
  endif()
endforeach()
