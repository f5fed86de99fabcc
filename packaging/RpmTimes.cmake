# Run by cpack once the files of the .rpm are staged: every file and folder
# gets the time of now, which is later than SOURCE_DATE_EPOCH, so that
# rpmbuild, which lowers only later times to it, gives each the commit's
# time. Kept as they are, the files would have the times of the builder's
# checkout and build.

file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(NOT IS_SYMLINK "${path}")
    file(TOUCH_NOCREATE "${path}")
  endif()
endforeach()
