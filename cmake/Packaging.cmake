# Packages with CPack: a .tar.gz and a .deb of a Linux build, a .zip of a
# Windows build. Name, version and summary come from project().

# The one place the packages' maintainer is set.
set(FISIKA_MAINTAINER "fisika maintainers <maintainers@users.noreply.c-seed-cc1ce737.example>"
  CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_VENDOR "fisika")
set(CPACK_PACKAGE_CONTACT "${FISIKA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION "\
sinyal shows a periodic signal of period 10 and computes its frequency on a copy; \
kecepatan shows a motion of distance 5 and time 9 and computes its speed on a copy. \
Each announces when its objects begin and end, and waits for a key before it ends. \
PAUSE is the key-press wait that the programs run, as on the Windows console.")
# For example fisika-1.0.0-Windows-x86.zip. The tests find the unpacked
# programs by this name; CPack leaves its own variable set to the source
# package's name.
set(FISIKA_PACKAGE_FILE_NAME
  "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_FILE_NAME "${FISIKA_PACKAGE_FILE_NAME}")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  # Line ends as Windows' own tools expect them.
  configure_file(packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
    DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
