# Packages with CPack: a .tar.gz and a .deb of a Linux build, a .zip of a
# Windows build, each with its SHA-256 checksum beside it. Name, version and
# summary come from project(). The same commit always gives the same bytes:
# see packaging/CPackOptions.cmake.in for the time stamps.
#
# Install components: `programs` (the programs and their manual pages),
# `documentation` (the license and the changelog as they are), and `debian`
# (the same in the form Debian's policy wants, for the .deb only).

set(CPACK_PACKAGE_VENDOR "fisika")
set(CPACK_PACKAGE_CONTACT "${FISIKA_MAINTAINER}")
# Debian shows each line as it stands: no line wider than 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "\
sinyal shows a periodic signal of period 10 and computes its frequency on a
copy; kecepatan shows a motion of distance 5 and time 9 and computes its speed
on a copy. Each announces when its objects begin and end, and waits for a key
before it ends.
PAUSE is the key-press wait that the programs run, as on the Windows console.")
# For example fisika-1.0.0-Windows-x86.zip. The tests find the unpacked
# programs by this name; CPack leaves its own variable set to the source
# package's name.
set(FISIKA_PACKAGE_FILE_NAME
  "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_FILE_NAME "${FISIKA_PACKAGE_FILE_NAME}")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

find_package(Git QUIET)
configure_file(packaging/CPackOptions.cmake.in CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackOptions.cmake")

if(WIN32)
  # Line ends as Windows' own tools expect them.
  configure_file(packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
    DESTINATION . COMPONENT documentation)
  set(FISIKA_PACKAGE_GENERATORS ZIP)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

install(FILES LICENSE CHANGELOG.md DESTINATION "${CMAKE_INSTALL_DOCDIR}"
  COMPONENT documentation)

# The .deb is built as Debian builds its own packages, with the programs
# linked to the shared runtime; a static build makes the portable .tar.gz.
if(FISIKA_STATIC_RUNTIME)
  set(FISIKA_PACKAGE_GENERATORS TGZ)
else()
  set(FISIKA_PACKAGE_GENERATORS TGZ DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Debian's copyright file, in its machine-readable form: the license of
# LICENSE, indented, with "." for each empty line.
file(STRINGS LICENSE license_lines)
set(license_text "")
set(in_license FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright ")
    set(in_license TRUE)
  elseif(in_license AND line STREQUAL "")
    if(NOT license_text STREQUAL "")
      string(APPEND license_text " .\n")
    endif()
  elseif(in_license)
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holder "${FISIKA_COPYRIGHT}")
set(debian_dir "${PROJECT_BINARY_DIR}/debian")
file(CONFIGURE OUTPUT "${debian_dir}/copyright" CONTENT "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${FISIKA_MAINTAINER}

Files: *
Copyright: ${copyright_holder}
License: Expat
${license_text}")

include(cmake/DebianChangelog.cmake)
debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${debian_dir}/changelog"
  "${FISIKA_MAINTAINER}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md LICENSE)
if(NOT FISIKA_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's newest release is ${FISIKA_CHANGELOG_VERSION}, "
    "not ${PROJECT_VERSION}")
endif()

find_program(GZIP_EXECUTABLE gzip)
if(GZIP_EXECUTABLE)
  add_custom_command(OUTPUT "${debian_dir}/changelog.gz"
    COMMAND "${GZIP_EXECUTABLE}" -9 -n -f -k changelog
    DEPENDS "${debian_dir}/changelog"
    WORKING_DIRECTORY "${debian_dir}"
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
  add_custom_target(debian-changelog ALL DEPENDS "${debian_dir}/changelog.gz")
  install(FILES "${debian_dir}/copyright" "${debian_dir}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)
else()
  message(STATUS ".deb left out: no gzip for its changelog")
  list(REMOVE_ITEM FISIKA_PACKAGE_GENERATORS DEB)
endif()

# CPack's own variable is left set to the source package's generators.
set(CPACK_GENERATOR ${FISIKA_PACKAGE_GENERATORS})
include(CPack)
