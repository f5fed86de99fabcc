# Checks that po/fisika.pot is what xgettext makes of the sources now, and
# that every language translates every message of it, and says in its
# header which language it is, in UTF-8, by which team.
#   cmake -DSOURCE_DIR=<dir> -DWORK=<dir> -DMSGFMT=<path> -DMSGMERGE=<path>
#         "-DXGETTEXT=<command>;<option>..." "-DSOURCES=<file>..."
#         "-DLANGUAGES=<language>..." "-DTEAM=<team>" -P CheckTranslations.cmake

cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${XGETTEXT} -o "${WORK}/fisika.pot" ${SOURCES}
  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()

# The template, but for the time it was made.
function(template_without_date file out)
  file(STRINGS "${file}" lines)
  list(FILTER lines EXCLUDE REGEX "^\"POT-Creation-Date: ")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
template_without_date("${SOURCE_DIR}/po/fisika.pot" committed)
template_without_date("${WORK}/fisika.pot" fresh)
if(NOT committed STREQUAL fresh)
  message(FATAL_ERROR "po/fisika.pot is out of date: build the target update-po")
endif()

set(failures "")
foreach(language IN LISTS LANGUAGES)
  set(po "${SOURCE_DIR}/po/${language}.po")
  # Merged with the template, nothing may come out fuzzy or untranslated.
  execute_process(COMMAND "${MSGMERGE}" --quiet -o "${WORK}/${language}.po" "${po}"
    "${WORK}/fisika.pot" RESULT_VARIABLE status)
  execute_process(COMMAND "${MSGFMT}" --check --statistics -o /dev/null "${WORK}/${language}.po"
    ERROR_VARIABLE statistics RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR statistics MATCHES "fuzzy|untranslated")
    list(APPEND failures "${language}.po: ${statistics}")
  endif()
  # Its header: its own language, in UTF-8, the project as its team, and
  # where corrections go.
  file(READ "${po}" text)
  foreach(part IN ITEMS "\"Language: ${language}\\n\""
      "\"Content-Type: text/plain; charset=UTF-8\\n\"" "\"Language-Team: ${TEAM} <"
      "\"Plural-Forms: nplurals=" "\n# Corrections are welcome")
    string(FIND "${text}" "${part}" at)
    if(at EQUAL -1)
      list(APPEND failures "${language}.po has no ${part}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Translations not complete:\n${failures}")
endif()
