# Packages with CPack: a .tar.gz, a .deb and an .rpm of a Linux build, a
# .zip of a Windows build, each with its SHA-256 checksum beside it; and the
# source release, with git. Name, version and summary come from project().
# The same commit always gives the same bytes: see
# packaging/CPackOptions.cmake.in for the time stamps.
#
# Install components: `programs` (the programs, their manual pages and
# translations), `documentation` (the license and the changelog as they
# are; the license in the packages only), `debian` (the same in the form Debian's policy wants, for the .deb
# only), `rpm` (the license where Fedora keeps licenses, and the changelog,
# for the .rpm only) and `portable` (the README and the launchers at the top
# of the .tar.gz, for it only).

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
# A folder given outside the install prefix (CMAKE_INSTALL_<dir>) would be
# installed there, outside the package: cpack stops instead.
set(CPACK_ERROR_ON_ABSOLUTE_INSTALL_DESTINATION ON)

find_package(Git QUIET)
# What writes the .tar.gz again with root as its owner
# (packaging/ArchiveOwners.cmake), and compresses the source release.
if(NOT WIN32)
  find_program(FISIKA_TAR NAMES gtar tar DOC "GNU tar, for the .tar.gz")
endif()
find_program(FISIKA_GZIP gzip DOC "gzip, for the .tar.gz and the source release")
configure_file(packaging/CPackOptions.cmake.in CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackOptions.cmake")

if(WIN32)
  # Line ends as Windows' own tools expect them.
  configure_file(packaging/README-windows.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(CHANGELOG.md CHANGELOG.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
    "${PROJECT_BINARY_DIR}/CHANGELOG.txt"
    DESTINATION . COMPONENT documentation)
  set(FISIKA_PACKAGE_GENERATORS ZIP)
else()
  install(FILES CHANGELOG.md DESTINATION "${CMAKE_INSTALL_DOCDIR}"
    COMPONENT documentation)
  # The license only where a package of ours brings it: a distribution's
  # package has its own (Debian's copyright file, rpm's %license), beside
  # which a second one is in the way (lintian: extra-license-file).
  install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}"
    COMPONENT documentation EXCLUDE_FROM_ALL)
  # At the top of the .tar.gz: what to do with it, and for each program a
  # launcher that runs it with the package's own PAUSE, from any folder.
  if(FISIKA_STATIC_RUNTIME)
    set(FISIKA_LINKAGE "They are linked statically, so they need\nnothing but Linux itself: no library, no compiler, no install.")
  else()
    set(FISIKA_LINKAGE "They are linked to the C and C++ runtime\nlibraries, which the system must have.")
  endif()
  set(FISIKA_README_TRANSLATIONS "")
  if(FISIKA_NLS)
    list(LENGTH FISIKA_LANGUAGES count)
    set(FISIKA_README_TRANSLATIONS "\nPAUSE speaks your language where it has a translation (${count} languages,\nIndonesian, Javanese and Sundanese among them): LANG chooses it by the\nlocale, LANGUAGE by a list of languages, in any locale but C:\n\n    LANG=id_ID.UTF-8 ./sinyal\n    LANG=en_US.UTF-8 LANGUAGE=jv:id ./sinyal\n")
  endif()
  configure_file(packaging/README-linux.txt.in README.txt @ONLY NEWLINE_STYLE UNIX)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" DESTINATION .
    COMPONENT portable EXCLUDE_FROM_ALL)
  foreach(program IN LISTS FISIKA_PROGRAMS)
    configure_file(packaging/launcher.sh.in "launchers/${program}" @ONLY NEWLINE_STYLE UNIX)
    install(PROGRAMS "${PROJECT_BINARY_DIR}/launchers/${program}" DESTINATION .
      COMPONENT portable EXCLUDE_FROM_ALL)
  endforeach()
  set(FISIKA_PACKAGE_GENERATORS TGZ)
  # The .deb and the .rpm are built as the distributions build their own
  # packages, with the programs linked to the shared runtime; a static build
  # makes the portable .tar.gz.
  set(FISIKA_SYSTEM_PACKAGES "DEB;RPM" CACHE STRING
    "The distributions' packages a build linked to the shared runtime makes: DEB, RPM or both")
  if(NOT FISIKA_STATIC_RUNTIME AND "DEB" IN_LIST FISIKA_SYSTEM_PACKAGES)
    include(cmake/DebianPackage.cmake)
  endif()
  if(NOT FISIKA_STATIC_RUNTIME AND "RPM" IN_LIST FISIKA_SYSTEM_PACKAGES)
    include(cmake/RpmPackage.cmake)
  endif()
endif()

# The source release, made with git archive from the commit checked out
# (cmake/SourceRelease.cmake): `source-release` puts it, with its
# checksum, into FISIKA_SOURCE_RELEASE_DIRECTORY.
set(FISIKA_SOURCE_RELEASE_DIRECTORY "${PROJECT_BINARY_DIR}" CACHE PATH
  "Where the source-release target puts the source release")
if(GIT_EXECUTABLE AND FISIKA_GZIP)
  add_custom_target(source-release
    COMMAND "${CMAKE_COMMAND}" "-DGIT=${GIT_EXECUTABLE}" "-DGZIP=${FISIKA_GZIP}"
      "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DNAME=${PROJECT_NAME}-${PROJECT_VERSION}"
      "-DOUTPUT_DIR=${FISIKA_SOURCE_RELEASE_DIRECTORY}"
      -P "${PROJECT_SOURCE_DIR}/cmake/SourceRelease.cmake"
    COMMENT "Making the source release"
    VERBATIM)
endif()

# CPack's own variable is left set to the source package's generators.
set(CPACK_GENERATOR ${FISIKA_PACKAGE_GENERATORS})
include(CPack)
