# Installs the .rpm in DIR with rpm into an empty root of its own (never the
# machine's /usr), checks what it installed and that man finds its pages
# there, or erases it from there and checks that it left no file behind.
#   cmake -DRPM=<path> -DDIR=<dir> -DROOT=<dir> -DMODE=install|erase
#         [-DMAN=<man>] -P RpmRoot.cmake

cmake_minimum_required(VERSION 3.25)

# What rpm and man write is read here: in English.
set(ENV{LC_ALL} C)
# The database where a system has it (Debian's rpm would keep it in HOME).
set(rpm "${RPM}" "--root=${ROOT}" --dbpath=/var/lib/rpm)

if(MODE STREQUAL "install")
  # ROOT.installed marks an install that succeeded.
  file(REMOVE "${ROOT}.installed")
  file(GLOB package "${DIR}/*.rpm")
  list(LENGTH package count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .rpm in ${DIR}, found: ${package}")
  endif()
  file(REMOVE_RECURSE "${ROOT}")
  file(MAKE_DIRECTORY "${ROOT}")
  execute_process(COMMAND ${rpm} --initdb RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "rpm cannot make its database in ${ROOT}")
  endif()
  # The root has no package that provides the C library, which the machine
  # has, outside rpm's knowledge; a cross build's package is for another
  # processor, whose programs the tests run under the emulator.
  execute_process(
    COMMAND ${rpm} --install --nodeps --ignorearch "${package}"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "rpm cannot install ${package} into ${ROOT}:\n${output}")
  endif()
  # Every file as the package has it: size, digest, mode, owner.
  execute_process(COMMAND ${rpm} --verify --nodeps fisika
    OUTPUT_VARIABLE changed ERROR_VARIABLE changed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the files installed into ${ROOT} are not the package's:\n${changed}")
  endif()
  if(MAN)
    foreach(page IN ITEMS sinyal kecepatan PAUSE pause)
      execute_process(COMMAND "${MAN}" --manpath "${ROOT}/usr/share/man" --where 1 ${page}
        OUTPUT_VARIABLE where OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
      # man-db takes names in any case: pause(1) may come as the page that
      # its link leads to.
      string(TOLOWER "${where}" lower_where)
      string(TOLOWER "${ROOT}/usr/share/man/man1/${page}.1.gz" lower_page)
      if(NOT status EQUAL 0 OR NOT lower_where STREQUAL lower_page)
        message(FATAL_ERROR "man does not find ${page}(1) in ${ROOT}: '${where}'")
      endif()
    endforeach()
  endif()
  file(TOUCH "${ROOT}.installed")
elseif(MODE STREQUAL "erase")
  # After a failed install there is nothing to remove, nor to check.
  if(NOT EXISTS "${ROOT}.installed")
    message("SKIPPED: the install failed: nothing to remove")
    return()
  endif()
  file(REMOVE "${ROOT}.installed")
  execute_process(COMMAND ${rpm} --query --list fisika
    OUTPUT_VARIABLE owned RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "fisika is not installed in ${ROOT}")
  endif()
  execute_process(COMMAND ${rpm} --erase --nodeps fisika
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "rpm cannot erase fisika from ${ROOT}:\n${output}")
  endif()
  # Nothing of the package's: no file at all, and no folder that it owned.
  # The folders it shares with the system's own packages stay, as on a
  # system whose packages own them.
  file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
  list(FILTER left EXCLUDE REGEX "^var/lib/rpm/")
  string(REPLACE "\n" ";" owned "${owned}")
  foreach(path IN LISTS owned)
    if(EXISTS "${ROOT}${path}" OR IS_SYMLINK "${ROOT}${path}")
      list(APPEND left "${path}")
    endif()
  endforeach()
  if(left)
    list(REMOVE_DUPLICATES left)
    list(JOIN left "\n  " left)
    message(FATAL_ERROR "the erase left behind\n  ${left}")
  endif()
else()
  message(FATAL_ERROR "MODE must be install or erase")
endif()
