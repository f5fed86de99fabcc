# Checks that a Windows executable is an i386 console program that stands
# alone on a stock Windows: every DLL it imports is one that Windows itself
# ships.
#   cmake -DOBJDUMP=<path> -DEXECUTABLE=<file> -P CheckImports.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ReadExecutable.cmake")

require_variables(OBJDUMP EXECUTABLE)
set(system_dlls kernel32.dll msvcrt.dll ntdll.dll user32.dll advapi32.dll)

read_executable(headers "${OBJDUMP}" -p "${EXECUTABLE}")
if(NOT headers MATCHES "file format pei-i386")
  message(FATAL_ERROR "${EXECUTABLE} is not an i386 executable")
endif()

# A console program (subsystem 3) gets the console it was started from; a GUI
# one (2) would get none, and a double-click would open no window for it.
if(NOT headers MATCHES "\nSubsystem[ \t]+0*3[ \t]")
  string(REGEX MATCH "\nSubsystem[^\n]*" subsystem "${headers}")
  string(STRIP "${subsystem}" subsystem)
  message(FATAL_ERROR "${EXECUTABLE} is not a console program: ${subsystem}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${EXECUTABLE} imports no DLL at all; objdump's output changed?")
endif()
set(foreign "")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll_lower)
  if(NOT dll_lower IN_LIST system_dlls)
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${EXECUTABLE} needs DLLs that Windows does not ship: ${foreign}")
endif()
