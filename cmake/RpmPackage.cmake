# The .rpm, for Fedora, RHEL, openSUSE and their kin: the programs linked to
# the system's runtime, the license marked as such, the changelog as
# documentation, the catalogs marked by language, and an RPM changelog made
# from CHANGELOG.md. rpm's own generator finds what it requires. Adds RPM to
# FISIKA_PACKAGE_GENERATORS where rpmbuild is found.

include("${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake")

find_program(RPMBUILD_EXECUTABLE rpmbuild)
if(NOT RPMBUILD_EXECUTABLE)
  message(STATUS ".rpm left out: no rpmbuild (Debian, Ubuntu: apt-get install rpm)")
  return()
endif()

# rpm_changelog(<markdown> <output> <maintainer>): the %changelog that
# <markdown> tells: each release "* <day> <month> <dd> <yyyy> <maintainer> -
# <version>-1", its items "- ...", continued by two spaces.
function(rpm_changelog markdown output maintainer)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  file(STRINGS "${markdown}" lines)
  set(text "")
  set(in_release FALSE)
  foreach(line IN LISTS lines)
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version "${CMAKE_MATCH_1}")
      set(year "${CMAKE_MATCH_2}")
      set(dd "${CMAKE_MATCH_4}")
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      fisika_weekday(${year} ${month} ${day} weekday)
      math(EXPR month_index "${month} - 1")
      list(GET months ${month_index} month_name)
      if(in_release)
        string(APPEND text "\n")
      endif()
      string(APPEND text "* ${weekday} ${month_name} ${dd} ${year} ${maintainer} - ${version}-1\n")
      set(in_release TRUE)
    elseif(in_release AND line MATCHES "^(- |  )")
      string(APPEND text "${line}\n")
    elseif(in_release AND NOT line STREQUAL "")
      message(FATAL_ERROR "${markdown}: neither a release nor an item: '${line}'")
    endif()
  endforeach()
  file(WRITE "${output}.new" "${text}")
  file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.new")
endfunction()

set(rpm_dir "${PROJECT_BINARY_DIR}/rpm")
rpm_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${rpm_dir}/changelog" "${FISIKA_MAINTAINER}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)

# Where Fedora's %license puts a package's license.
install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}"
  COMPONENT rpm EXCLUDE_FROM_ALL)
install(FILES CHANGELOG.md DESTINATION "${CMAKE_INSTALL_DOCDIR}"
  COMPONENT rpm EXCLUDE_FROM_ALL)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
# PAUSE finds its catalogs wherever it lies, but rpm -i --prefix is for
# packages that Fedora lets move, which its own never do.
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The processor as rpm names it (x86_64, aarch64): a cross build's target.
set(CPACK_RPM_PACKAGE_ARCHITECTURE "${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_RPM_CHANGELOG_FILE "${rpm_dir}/changelog")
set(CPACK_RPM_USER_FILELIST
  "%license /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}/LICENSE"
  "%doc /usr/${CMAKE_INSTALL_DOCDIR}/CHANGELOG.md")
foreach(language IN LISTS FISIKA_LANGUAGES)
  list(APPEND CPACK_RPM_USER_FILELIST
    "%lang(${language}) /usr/${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES/fisika.mo")
endforeach()
# The folders the system's own packages have; the package owns only its own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/share/licenses /usr/share/locale)
foreach(language IN LISTS FISIKA_LANGUAGES)
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    "/usr/share/locale/${language}" "/usr/share/locale/${language}/LC_MESSAGES")
endforeach()
list(APPEND FISIKA_PACKAGE_GENERATORS RPM)
