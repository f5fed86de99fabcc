# Run by cpack once it has made a .tar.gz or a .zip: every entry is owned by
# root (0), whoever built it, as in the .deb and the .rpm. The archives
# would otherwise carry the builder's account.
#
# The .tar.gz is written again from the staged files with GNU tar: owner and
# group root (0), entries sorted by name, the top folder first, the time of
# SOURCE_DATE_EPOCH, gzip without name or time. In the .zip, the Unix extra
# field (0x7875, "ux") of each entry, in its local header and in the central
# directory, gets the owner and group 0; its other bytes stay as they are.

if(CPACK_GENERATOR STREQUAL "TGZ")
  if(NOT FISIKA_TAR OR NOT FISIKA_GZIP)
    message(FATAL_ERROR "The .tar.gz needs GNU tar and gzip (Debian: apt-get install tar gzip)")
  endif()
  set(mtime "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(mtime "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
  endif()
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    # The staged files lie in <temporary>/<top folder>/, as in the package.
    execute_process(
      COMMAND "${FISIKA_TAR}" --create --format=ustar --sort=name
        --owner=root:0 --group=root:0 ${mtime}
        -C "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_PACKAGE_FILE_NAME}"
      COMMAND "${FISIKA_GZIP}" -9 -n
      OUTPUT_FILE "${package}.new"
      RESULTS_VARIABLE status)
    if(NOT status STREQUAL "0;0")
      message(FATAL_ERROR "cannot write ${package} again with ${FISIKA_TAR}: ${status}")
    endif()
    file(RENAME "${package}.new" "${package}")
  endforeach()
  return()
endif()

# A little-endian number of <size> bytes at <offset> of <file>.
function(zip_number file offset size out)
  file(READ "${file}" hex OFFSET ${offset} LIMIT ${size} HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  list(REVERSE bytes)
  list(JOIN bytes "" hex)
  math(EXPR number "0x${hex}")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

# Writes <count> zero bytes at <offset> of <file>.
function(zip_zero file offset count)
  execute_process(
    COMMAND dd if=/dev/zero "of=${file}" bs=1 "seek=${offset}" "count=${count}" conv=notrunc
    OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Zeroes the owner and the group in the "ux" field among the extra fields of
# <size> bytes at <offset>. Each field is a tag (2 bytes) and a size (2),
# then its data; that of "ux" is a version (1), the owner's size (1), the
# owner, the group's size (1) and the group.
function(zip_clear_owner file offset size)
  math(EXPR end "${offset} + ${size}")
  set(at ${offset})
  while(at LESS end)
    zip_number("${file}" ${at} 2 tag)
    math(EXPR at_size "${at} + 2")
    zip_number("${file}" ${at_size} 2 field_size)
    if(tag EQUAL 30837) # 0x7875
      math(EXPR at_owner_size "${at} + 5")
      zip_number("${file}" ${at_owner_size} 1 owner_size)
      math(EXPR at_owner "${at_owner_size} + 1")
      zip_zero("${file}" ${at_owner} ${owner_size})
      math(EXPR at_group_size "${at_owner} + ${owner_size}")
      zip_number("${file}" ${at_group_size} 1 group_size)
      math(EXPR at_group "${at_group_size} + 1")
      zip_zero("${file}" ${at_group} ${group_size})
    endif()
    math(EXPR at "${at} + 4 + ${field_size}")
  endwhile()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  # The end of the central directory: the last 22 bytes, as cpack writes no
  # comment. It tells where the directory starts and how many entries it has.
  file(SIZE "${package}" size)
  math(EXPR at_end "${size} - 22")
  file(READ "${package}" signature OFFSET ${at_end} LIMIT 4 HEX)
  if(NOT signature STREQUAL "504b0506")
    message(FATAL_ERROR "${package}: no end of the central directory at ${at_end}")
  endif()
  math(EXPR at_count "${at_end} + 10")
  zip_number("${package}" ${at_count} 2 count)
  math(EXPR at_start "${at_end} + 16")
  zip_number("${package}" ${at_start} 4 at)
  foreach(entry RANGE 1 ${count})
    file(READ "${package}" signature OFFSET ${at} LIMIT 4 HEX)
    if(NOT signature STREQUAL "504b0102")
      message(FATAL_ERROR "${package}: no central directory entry at ${at}")
    endif()
    foreach(field IN ITEMS "name_size;28;2" "extra_size;30;2" "comment_size;32;2" "local;42;4")
      list(GET field 0 name)
      list(GET field 1 offset)
      list(GET field 2 bytes)
      math(EXPR offset "${at} + ${offset}")
      zip_number("${package}" ${offset} ${bytes} ${name})
    endforeach()
    math(EXPR extra "${at} + 46 + ${name_size}")
    zip_clear_owner("${package}" ${extra} ${extra_size})
    # The entry's local header: 30 bytes, its name, its extra fields.
    math(EXPR at_local_name_size "${local} + 26")
    zip_number("${package}" ${at_local_name_size} 2 local_name_size)
    math(EXPR at_local_extra_size "${local} + 28")
    zip_number("${package}" ${at_local_extra_size} 2 local_extra_size)
    math(EXPR local_extra "${local} + 30 + ${local_name_size}")
    zip_clear_owner("${package}" ${local_extra} ${local_extra_size})
    math(EXPR at "${extra} + ${extra_size} + ${comment_size}")
  endforeach()
endforeach()
