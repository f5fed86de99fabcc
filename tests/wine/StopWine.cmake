# Ends the wineserver of the tests' prefix, so that no wine process outlives
# the test run. Having none left to end is fine.
#   cmake -DWINESERVER=<path> -P StopWine.cmake   (WINEPREFIX set)

execute_process(COMMAND "${WINESERVER}" -k RESULT_VARIABLE ignored)
execute_process(COMMAND "${WINESERVER}" -w RESULT_VARIABLE ignored)
