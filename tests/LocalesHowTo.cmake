# Prints, for a test program, that the locales LOCALES names are not
# installed and how to make them, as the test scripts say it.
#   cmake -DLOCALES=<locale>;... -P LocalesHowTo.cmake

include("${CMAKE_CURRENT_LIST_DIR}/Locales.cmake")
locales_how_to(text ${LOCALES})
message("${text}")
