# Run by cpack once it has made the .deb: the members of its ar archive get
# the mode rw-r--r--, as dpkg-deb gives them, whatever umask cpack wrote
# them with. Each member's header is 60 bytes: name (16), time (12), owner
# (6), group (6), mode (8), size (10) and "`\n"; the data follows, padded to
# an even length.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
  file(WRITE "${mode_file}" "100644  ")
  file(SIZE "${package}" size)
  set(at 8) # after "!<arch>\n"
  while(at LESS size)
    file(READ "${package}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT header MATCHES "`\n$" OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(
      COMMAND dd "of=${package}" bs=1 "seek=${mode_at}" conv=notrunc
      INPUT_FILE "${mode_file}" OUTPUT_QUIET ERROR_QUIET
      COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
