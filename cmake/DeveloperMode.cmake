# What only developers need beside the tests: the benchmark and the static
# checks.

# The benchmark reads /proc and links its floor statically, and it would
# measure only the sanitizers' cost under them, or the emulator's.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(STATUS "Benchmark left out: it needs Linux")
elseif(CMAKE_CROSSCOMPILING)
  message(STATUS "Benchmark left out: it would time the emulator")
elseif(FISIKA_SANITIZERS)
  message(STATUS "Benchmark left out: it would time the sanitizers")
else()
  add_subdirectory(bench)
endif()

include(cmake/Lint.cmake)
