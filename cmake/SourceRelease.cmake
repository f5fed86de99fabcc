# Makes the source release that distributions build from: <name>.tar.gz
# with its SHA-256 checksum beside it, in OUTPUT_DIR. It holds exactly the
# files of the commit checked out, in one top folder <name>/, as git archive
# writes them: entries in the order of git's tree, owner and group root (0),
# every time the commit's, modes 644 and 755; gzip writes neither name nor
# time. Uncommitted changes are not in it.
#   cmake -DGIT=<git> -DGZIP=<gzip> -DSOURCE_DIR=<dir> -DNAME=<name>
#         -DOUTPUT_DIR=<dir> -P SourceRelease.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --verify HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The source release is made from a git checkout; ${SOURCE_DIR} is none")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
  OUTPUT_VARIABLE changes)
if(NOT changes STREQUAL "")
  message(WARNING "The source release holds commit ${commit}, without the changes not "
    "committed:\n${changes}")
endif()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(release "${OUTPUT_DIR}/${NAME}.tar.gz")
# tar.umask: git's own default (002) would leave the files group-writable.
execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" -c tar.umask=022 archive --format=tar
    "--prefix=${NAME}/" "${commit}"
  COMMAND "${GZIP}" -9 -n
  OUTPUT_FILE "${release}.new"
  RESULTS_VARIABLE status)
if(NOT status STREQUAL "0;0")
  file(REMOVE "${release}.new")
  message(FATAL_ERROR "git archive cannot make ${release}: ${status}")
endif()
file(RENAME "${release}.new" "${release}")
file(SHA256 "${release}" sha256)
file(WRITE "${release}.sha256" "${sha256}  ${NAME}.tar.gz\n")
message(STATUS "Source release: ${release}")
