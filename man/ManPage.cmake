# Copies a manual page and names the project and its version in its .Os,
# which the pages leave empty: groff shows an empty one as "BSD" in the
# header and footer of every page.
#   cmake -DIN=<page> -DOUT=<page> -DOS=<name version> -P ManPage.cmake

cmake_minimum_required(VERSION 3.25)

file(READ "${IN}" page)
string(REGEX REPLACE "(^|\n)\\.Os\n" "\\1.Os ${OS}\n" filled "${page}")
if(filled STREQUAL page)
  message(FATAL_ERROR "${IN} has no empty .Os line to fill in")
endif()
file(WRITE "${OUT}" "${filled}")
