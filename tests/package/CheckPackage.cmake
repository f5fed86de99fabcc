# Builds one package with CPack, unpacks it into WORK/root, and checks that it
# holds exactly the files its list names, and its metadata.
#
#   cmake -DCPACK=<cpack> -DCPACK_CONFIG=<CPackConfig.cmake>
#         -DGENERATOR=TGZ|DEB|ZIP -DFILES=<list> -DWORK=<dir>
#         -DVERSION=<version> -DMAINTAINER=<maintainer> [-DTRANSLATED=ON|OFF]
#         -P CheckPackage.cmake
#
# The list has one path a line, relative to the unpacked root, with
# @CPACK_PACKAGE_FILE_NAME@ for the package's top folder. Without TRANSLATED
# the package holds no translation catalogs.

cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS CPACK CPACK_CONFIG GENERATOR FILES WORK VERSION MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

include("${CPACK_CONFIG}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root")

execute_process(
  COMMAND "${CPACK}" --config "${CPACK_CONFIG}" -G "${GENERATOR}" -B "${WORK}/out"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G ${GENERATOR} failed:\n${output}")
endif()

set(extensions TGZ tar.gz DEB deb ZIP zip)
list(FIND extensions "${GENERATOR}" at)
math(EXPR at "${at} + 1")
list(GET extensions ${at} extension)
file(GLOB package "${WORK}/out/*.${extension}")
list(LENGTH package count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .${extension} in ${WORK}/out, found: ${package}")
endif()

# The checksum beside it, as sha256sum -c reads it.
get_filename_component(package_name "${package}" NAME)
file(SHA256 "${package}" sha256)
if(NOT EXISTS "${package}.sha256")
  message(FATAL_ERROR "no checksum beside ${package}")
endif()
file(READ "${package}.sha256" checksum_line)
if(NOT checksum_line STREQUAL "${sha256}  ${package_name}\n")
  message(FATAL_ERROR "${package}.sha256 is '${checksum_line}', not the package's SHA-256")
endif()

if(GENERATOR STREQUAL "DEB")
  execute_process(COMMAND dpkg-deb -x "${package}" "${WORK}/root" RESULT_VARIABLE status)
else()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${package}"
    WORKING_DIRECTORY "${WORK}/root" RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${package}")
endif()

# Exactly the listed files: nothing missing, nothing more.
file(READ "${FILES}" expected)
string(CONFIGURE "${expected}" expected @ONLY)
string(STRIP "${expected}" expected)
string(REPLACE "\n" ";" expected "${expected}")
if(NOT TRANSLATED)
  list(FILTER expected EXCLUDE REGEX "/locale/")
endif()
list(SORT expected)
file(GLOB_RECURSE actual LIST_DIRECTORIES false RELATIVE "${WORK}/root" "${WORK}/root/*")
list(SORT actual)
if(NOT actual STREQUAL expected)
  list(JOIN expected "\n  " expected_lines)
  list(JOIN actual "\n  " actual_lines)
  message(FATAL_ERROR "${package} holds\n  ${actual_lines}\nnot\n  ${expected_lines}")
endif()

set(failures "")

if(GENERATOR STREQUAL "DEB")
  foreach(field IN ITEMS Package Version Maintainer Description Architecture)
    execute_process(COMMAND dpkg-deb -f "${package}" ${field}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(deb_${field} "${value}")
  endforeach()
  string(TOLOWER "${CPACK_PACKAGE_NAME}" name)
  execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "\n.*" "" summary "${deb_Description}")
  foreach(check IN ITEMS "Package|${deb_Package}|${name}"
                         "Version|${deb_Version}|${VERSION}"
                         "Maintainer|${deb_Maintainer}|${MAINTAINER}"
                         "Architecture|${deb_Architecture}|${architecture}")
    string(REPLACE "|" ";" check "${check}")
    list(GET check 0 field)
    list(GET check 1 value)
    list(GET check 2 wanted)
    if(NOT value STREQUAL wanted)
      list(APPEND failures "${field} is '${value}', not '${wanted}'")
    endif()
  endforeach()
  if(summary STREQUAL "")
    list(APPEND failures "the package has no summary")
  endif()
endif()

if(GENERATOR STREQUAL "ZIP")
  # Windows' line ends, and only those. Read as bytes: file(READ) as text
  # drops the CRs.
  foreach(text IN ITEMS README.txt LICENSE.txt)
    file(READ "${WORK}/root/${CPACK_PACKAGE_FILE_NAME}/${text}" content HEX)
    string(REGEX REPLACE "(..)" " \\1" bytes "${content}")
    string(REPLACE " 0d 0a" "" bare "${bytes}")
    if(bytes STREQUAL bare OR bare MATCHES " 0[ad]")
      list(APPEND failures "${text} does not end every line with CRLF")
    endif()
  endforeach()
endif()

if(failures)
  list(JOIN failures "\n  " failures)
  message(FATAL_ERROR "${package}:\n  ${failures}")
endif()
