# FISIKA_NLS: PAUSE's messages in the user's language, through gettext. It
# takes libintl (part of glibc; elsewhere a library of its own) to translate,
# and GNU gettext's tools to make the catalogs. Decided here, once: on a
# first configure it is on where both are found, and always for developers,
# who must test the translations; a user turns it on or off for good with
# -DFISIKA_NLS=ON or OFF. Windows has no PAUSE of ours to translate.

include(CMakeDependentOption)

set(nls_default OFF)
if(NOT WIN32 AND NOT DEFINED CACHE{FISIKA_NLS})
  find_package(Intl QUIET)
  find_package(Gettext QUIET)
  find_program(XGETTEXT_EXECUTABLE xgettext)
  if(FISIKA_DEVELOPER_MODE OR (Intl_FOUND AND GETTEXT_FOUND AND XGETTEXT_EXECUTABLE))
    set(nls_default ON)
  else()
    message(STATUS "PAUSE speaks English only: no gettext tools found "
      "(Debian, Ubuntu: apt-get install gettext; then configure with -DFISIKA_NLS=ON)")
  endif()
endif()
cmake_dependent_option(FISIKA_NLS
  "Translate PAUSE's messages with gettext (needs libintl and GNU gettext's tools)"
  ${nls_default} "NOT WIN32" OFF)

if(NOT FISIKA_NLS)
  return()
endif()

find_package(Intl)
find_package(Gettext)
find_program(XGETTEXT_EXECUTABLE xgettext)
if(NOT Intl_FOUND OR NOT GETTEXT_FOUND OR NOT XGETTEXT_EXECUTABLE)
  message(FATAL_ERROR "FISIKA_NLS needs libintl and GNU gettext's tools: install them "
    "(Debian, Ubuntu: apt-get install gettext; macOS: brew install gettext), "
    "or configure with -DFISIKA_NLS=OFF for an English PAUSE.")
endif()

# The languages there are catalogs for.
file(STRINGS "${PROJECT_SOURCE_DIR}/po/LINGUAS" FISIKA_LANGUAGES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/po/LINGUAS")

# How xgettext makes the template, for the `update-po` target and the test
# that the template is up to date: run in the source folder, so that it names
# the sources relative to it; by file, not line, so that an edit elsewhere in
# a file does not change the template.
string(REGEX MATCH "<([^>]+)>" address "${FISIKA_MAINTAINER}")
set(FISIKA_XGETTEXT
  "${XGETTEXT_EXECUTABLE}" --keyword=tr --keyword=tr_later
  --add-comments=TRANSLATORS: --from-code=UTF-8 --language=C++
  --package-name=${PROJECT_NAME} --package-version=${PROJECT_VERSION}
  "--msgid-bugs-address=${CMAKE_MATCH_1}" "--copyright-holder=The ${PROJECT_NAME} authors"
  --add-location=file --sort-output)
# Every source of PAUSE: a message in a new one reaches the template too.
file(GLOB FISIKA_XGETTEXT_SOURCES CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
  "${PROJECT_SOURCE_DIR}/pause/*.cpp")
