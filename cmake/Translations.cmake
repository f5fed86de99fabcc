# FISIKA_NLS: PAUSE's messages in the user's language, through gettext. It
# takes libintl (part of glibc; elsewhere a library of its own) to translate,
# and GNU gettext's tools to make the catalogs. AUTO, the default, is decided
# again at each configure: on where both are found, so that installing
# gettext and configuring again brings the translations; always on for
# developers, who must test them. ON and OFF are a user's own choice and
# stay. Windows has no PAUSE of ours to translate. The cache keeps the
# choice; FISIKA_NLS, as the rest of the build reads it, is what it came to.

set(FISIKA_NLS AUTO CACHE STRING
  "Translate PAUSE's messages with gettext: AUTO (where libintl and GNU gettext's tools are found), ON or OFF")
set_property(CACHE FISIKA_NLS PROPERTY STRINGS AUTO ON OFF)
set(nls_choice "${FISIKA_NLS}")
string(TOUPPER "${nls_choice}" nls_choice)
if(NOT nls_choice STREQUAL "AUTO")
  if(nls_choice)
    set(nls_choice ON)
  else()
    set(nls_choice OFF)
  endif()
endif()

if(WIN32)
  set(FISIKA_NLS OFF)
  return()
endif()
if(NOT nls_choice STREQUAL "OFF")
  find_package(Intl QUIET)
  find_package(Gettext QUIET)
  find_program(XGETTEXT_EXECUTABLE xgettext)
endif()
set(nls_tools_found OFF)
if(Intl_FOUND AND GETTEXT_FOUND AND XGETTEXT_EXECUTABLE)
  set(nls_tools_found ON)
endif()

if(nls_choice STREQUAL "OFF")
  set(FISIKA_NLS OFF)
elseif(nls_choice STREQUAL "ON" OR FISIKA_DEVELOPER_MODE)
  if(NOT nls_tools_found)
    message(FATAL_ERROR "FISIKA_NLS needs libintl and GNU gettext's tools: install them "
      "(Debian, Ubuntu: apt-get install gettext; macOS: brew install gettext), "
      "or configure with -DFISIKA_NLS=OFF for an English PAUSE.")
  endif()
  set(FISIKA_NLS ON)
elseif(nls_tools_found)
  set(FISIKA_NLS ON)
else()
  message(STATUS "PAUSE speaks English only: no gettext tools found "
    "(Debian, Ubuntu: apt-get install gettext, then configure again)")
  set(FISIKA_NLS OFF)
endif()
if(NOT FISIKA_NLS)
  return()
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
# Every source of PAUSE: a message in a new one reaches the template too. A
# new source is named in pause/CMakeLists.txt, whose change has CMake run
# again, and so glob again: a check of the folder at every build would only
# have each build run CMake again.
file(GLOB FISIKA_XGETTEXT_SOURCES RELATIVE "${PROJECT_SOURCE_DIR}"
  "${PROJECT_SOURCE_DIR}/pause/*.cpp")
