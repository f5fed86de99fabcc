# The .deb: Debian's settings, and the copyright and changelog files that
# Debian's policy wants, made from LICENSE and CHANGELOG.md so that they never
# disagree. Adds DEB to FISIKA_PACKAGE_GENERATORS.

# debian_changelog(<markdown> <output> <maintainer>): writes the Debian
# changelog that <markdown> (CHANGELOG.md) tells, so that the two never
# disagree. Each release there is a heading "## <version> (<yyyy-mm-dd>)"
# followed by items "- ...", continued on lines indented by two spaces.
# Sets FISIKA_CHANGELOG_VERSION to the newest release's version.

include("${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake")

function(debian_changelog markdown output maintainer)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  file(STRINGS "${markdown}" lines)
  set(text "")
  set(trailer "")
  set(newest "")
  foreach(line IN LISTS lines)
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version "${CMAKE_MATCH_1}")
      set(year "${CMAKE_MATCH_2}")
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      if(NOT newest)
        set(newest "${version}")
      endif()
      fisika_weekday(${year} ${month} ${day} weekday)
      math(EXPR month_index "${month} - 1")
      list(GET months ${month_index} month_name)
      string(APPEND text "${trailer}${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} ${year} 00:00:00 +0000\n\n")
    elseif(line MATCHES "^- (.*)$" AND newest)
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.*)$" AND newest)
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    elseif(newest AND NOT line STREQUAL "")
      message(FATAL_ERROR "${markdown}: neither a release nor an item: '${line}'")
    endif() # else the title, the introduction or a blank line
  endforeach()
  if(NOT newest)
    message(FATAL_ERROR "${markdown} tells of no release")
  endif()
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  # Debian wants no change wider than 80 columns.
  string(REPEAT "[^\n]" 81 too_wide)
  string(REGEX MATCH "${too_wide}[^\n]*" too_long "${text}")
  if(too_long)
    message(FATAL_ERROR "${markdown}: a line too long for Debian's changelog: '${too_long}'")
  endif()
  # Rewritten only when it changes, so that nothing made of it is remade.
  file(WRITE "${output}.new" "${text}${trailer}")
  file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.new")
  set(FISIKA_CHANGELOG_VERSION "${newest}" PARENT_SCOPE)
endfunction()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Multi-Arch: foreign: the package's commands serve packages of any other
# architecture too. CPack of CMake 3.25 has no setting for that field, but
# writes each field as "<name>: <value>" on a line of its own, so the field
# follows the section's value on a line of its own.
set(CPACK_DEBIAN_PACKAGE_SECTION "science\nMulti-Arch: foreign")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# dpkg names the architecture of the machine it runs on; a cross build's
# package is for its target, which dpkg-architecture names from the target's
# multiarch tuple (aarch64-linux-gnu: arm64).
if(CMAKE_CROSSCOMPILING)
  find_program(DPKG_ARCHITECTURE_EXECUTABLE dpkg-architecture)
  set(architecture "")
  if(DPKG_ARCHITECTURE_EXECUTABLE AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(
      COMMAND "${DPKG_ARCHITECTURE_EXECUTABLE}" -t "${CMAKE_LIBRARY_ARCHITECTURE}" -qDEB_HOST_ARCH
      OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(architecture STREQUAL "")
    message(STATUS ".deb left out: no Debian architecture known for '${CMAKE_LIBRARY_ARCHITECTURE}' "
      "(Debian: apt-get install dpkg-dev)")
    return()
  endif()
  # dpkg-shlibdeps names the packages of the libraries the programs load from
  # what dpkg has installed of that architecture; a sysroot's are not (armel,
  # s390x and mips64el, whose C library cannot be installed here).
  find_program(DPKG_QUERY_EXECUTABLE dpkg-query)
  set(runtime_status "")
  if(DPKG_QUERY_EXECUTABLE)
    execute_process(COMMAND "${DPKG_QUERY_EXECUTABLE}" -W "-f=\${Status}" "libstdc++6:${architecture}"
      OUTPUT_VARIABLE runtime_status ERROR_QUIET)
  endif()
  if(NOT runtime_status MATCHES "install ok installed")
    message(STATUS ".deb left out: dpkg has no ${architecture} runtime installed to name the "
      "programs' dependencies (Debian: apt-get install libstdc++6:${architecture})")
    return()
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${architecture}")
endif()

# The copyright file, in its machine-readable form: the license of LICENSE,
# indented, with "." for each empty line.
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

debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${debian_dir}/changelog"
  "${FISIKA_MAINTAINER}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md LICENSE)
if(NOT FISIKA_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's newest release is ${FISIKA_CHANGELOG_VERSION}, "
    "not ${PROJECT_VERSION}")
endif()

find_program(GZIP_EXECUTABLE gzip)
if(NOT GZIP_EXECUTABLE)
  message(STATUS ".deb left out: no gzip for its changelog")
  return()
endif()
add_custom_command(OUTPUT "${debian_dir}/changelog.gz"
  COMMAND "${GZIP_EXECUTABLE}" -9 -n -f -k changelog
  DEPENDS "${debian_dir}/changelog"
  WORKING_DIRECTORY "${debian_dir}"
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS "${debian_dir}/changelog.gz")
install(FILES "${debian_dir}/copyright" "${debian_dir}/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)
# What lintian would wrongly report, each with the reason.
install(FILES packaging/lintian-overrides DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
  RENAME "${PROJECT_NAME}" COMPONENT debian EXCLUDE_FROM_ALL)
list(APPEND FISIKA_PACKAGE_GENERATORS DEB)
