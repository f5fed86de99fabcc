# Installs the .deb in DIR with dpkg into a scratch root of its own (never
# into the machine's /usr), or purges it from there and checks that it left
# no file behind.
#   cmake -DDPKG=<path> -DDIR=<dir> -DROOT=<dir> -DMODE=install|purge
#         -P DpkgRoot.cmake

cmake_minimum_required(VERSION 3.25)

set(admin "${ROOT}/var/lib/dpkg")
# The dependencies are the machine's, not the scratch root's; the tests do
# not run as root everywhere.
# dpkg will not start without ldconfig and start-stop-daemon on PATH, which
# are in the sbin folders that a user's PATH lacks.
set(dpkg "${CMAKE_COMMAND}" -E env "PATH=$ENV{PATH}:/usr/local/sbin:/usr/sbin:/sbin"
  "${DPKG}" "--root=${ROOT}" --log=/dev/null --force-not-root --force-depends)

if(MODE STREQUAL "install")
  # ROOT.installed marks an install that succeeded.
  file(REMOVE "${ROOT}.installed")
  file(GLOB package "${DIR}/*.deb")
  list(LENGTH package count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${DIR}, found: ${package}")
  endif()
  file(REMOVE_RECURSE "${ROOT}")
  file(MAKE_DIRECTORY "${admin}/info" "${admin}/updates" "${admin}/triggers")
  file(TOUCH "${admin}/status" "${admin}/available")
  # A package for another architecture (a cross build's) installs where that
  # architecture is enabled, as on a multiarch system.
  execute_process(COMMAND dpkg-deb -f "${package}" Architecture
    OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${dpkg} --print-architecture
    OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT architecture STREQUAL native AND NOT architecture STREQUAL "all")
    execute_process(COMMAND ${dpkg} --add-architecture "${architecture}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg cannot enable ${architecture} in ${ROOT}")
    endif()
  endif()
  execute_process(COMMAND ${dpkg} --install "${package}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg cannot install ${package} into ${ROOT}")
  endif()
  file(TOUCH "${ROOT}.installed")
elseif(MODE STREQUAL "purge")
  # After a failed install there is nothing to remove, nor to check.
  if(NOT EXISTS "${ROOT}.installed")
    message("SKIPPED: the install failed: nothing to remove")
    return()
  endif()
  file(REMOVE "${ROOT}.installed")
  execute_process(COMMAND ${dpkg} --purge fisika RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg cannot purge fisika from ${ROOT}")
  endif()
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
  list(FILTER left EXCLUDE REGEX "^var(/lib(/dpkg(/.*)?)?)?$")
  if(left)
    list(JOIN left "\n  " left)
    message(FATAL_ERROR "the purge left behind\n  ${left}")
  endif()
else()
  message(FATAL_ERROR "MODE must be install or purge")
endif()
