# Builds one package with CPack, unpacks it into WORK/root, and checks that it
# holds exactly the files its list names, with the modes a user expects, its
# metadata, and how its programs are linked.
#
#   cmake -DCPACK=<cpack> -DCPACK_CONFIG=<CPackConfig.cmake>
#         -DGENERATOR=TGZ|DEB|RPM|ZIP -DFILES=<list> -DWORK=<dir>
#         -DVERSION=<version> -DMAINTAINER=<maintainer> [-DTRANSLATED=ON|OFF]
#         [-DREADELF=<readelf> [-DSTATIC=ON|OFF] [-DHARDENED=ON
#          [-DHARDENING_CHECK=<path> [-DBRANCH_PROTECTION=ON]]
#          [-DOBJDUMP=<objdump> -DBUILT=<bin dir>]]]
#         [-DLAUNCHERS="<name> ..."]
#         [-DRPM=<rpm> -DRPM2ARCHIVE=<rpm2archive> [-DBITS=32|64]
#          [-DGLIBC=<version> -DGLIBCXX=<version>]]
#         -P CheckPackage.cmake
#
# The list has one path a line, relative to the unpacked root, with
# @CPACK_PACKAGE_FILE_NAME@ for the package's top folder; "<path> -> <target>"
# is a symbolic link that must read back as <target> and lead to a file of
# the package, and no other path may be a link. Without TRANSLATED
# the package holds no translation catalogs. With READELF, every program in
# the package is position-independent and stripped of what Debian strips
# (.comment, .note), with STATIC also linked statically, and with HARDENED
# hardened as Debian hardens its programs (read-only relocations, immediate
# binding, a stack that is not executable, the stack protector:
# hardening-check, readelf and objdump; with BRANCH_PROTECTION, AArch64's
# branch protection too, where hardening-check looks for it). LAUNCHERS are
# at the top of a .tar.gz; WORK/links gets a relative symbolic link to each.
# With GLIBC and GLIBCXX, the newest glibc and libstdc++ symbol versions an
# .rpm requires are those, which docs/packages.md names. BITS, the programs' word
# size, says whether rpm marks their requirements (64bit).

cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS CPACK CPACK_CONFIG GENERATOR FILES WORK VERSION MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

include("${CPACK_CONFIG}")

# What dpkg and binutils write is read here: in English.
set(ENV{LC_ALL} C)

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

set(extensions TGZ tar.gz DEB deb RPM rpm ZIP zip)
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
elseif(GENERATOR STREQUAL "RPM")
  # rpm2archive makes a .tar.gz of the payload, as rpm would install it.
  execute_process(COMMAND "${RPM2ARCHIVE}" - INPUT_FILE "${package}"
    OUTPUT_FILE "${WORK}/payload.tar.gz" RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${WORK}/payload.tar.gz"
      WORKING_DIRECTORY "${WORK}/root" RESULT_VARIABLE status)
  endif()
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
set(expected_links "${expected}")
list(FILTER expected_links INCLUDE REGEX " -> ")
list(TRANSFORM expected REPLACE " -> .*" "")
list(SORT expected)
file(GLOB_RECURSE actual LIST_DIRECTORIES false RELATIVE "${WORK}/root" "${WORK}/root/*")
list(SORT actual)
if(NOT actual STREQUAL expected)
  list(JOIN expected "\n  " expected_lines)
  list(JOIN actual "\n  " actual_lines)
  message(FATAL_ERROR "${package} holds\n  ${actual_lines}\nnot\n  ${expected_lines}")
endif()

set(failures "")

# Each link as the list says, and only those.
set(link_paths "")
foreach(line IN LISTS expected_links)
  string(REGEX MATCH "^(.*) -> (.*)$" line "${line}")
  set(path "${CMAKE_MATCH_1}")
  set(target "${CMAKE_MATCH_2}")
  list(APPEND link_paths "${path}")
  if(NOT IS_SYMLINK "${WORK}/root/${path}")
    list(APPEND failures "${path} is not a symbolic link")
    continue()
  endif()
  file(READ_SYMLINK "${WORK}/root/${path}" actual_target)
  if(NOT actual_target STREQUAL target)
    list(APPEND failures "${path} links to '${actual_target}', not '${target}'")
  elseif(NOT EXISTS "${WORK}/root/${path}" OR IS_DIRECTORY "${WORK}/root/${path}")
    list(APPEND failures "${path} leads to no file of the package")
  endif()
endforeach()
foreach(path IN LISTS actual)
  if(IS_SYMLINK "${WORK}/root/${path}" AND NOT path IN_LIST link_paths)
    list(APPEND failures "${path} is a symbolic link, not a file")
  endif()
endforeach()

# The archive's own listing: every folder is rwxr-xr-x, every file rw-r--r--
# or, if it is a program, rwxr-xr-x, every link rwxrwxrwx (the only mode a
# link has on Linux); a .tar.gz or .zip lists its top folder first.
if(GENERATOR STREQUAL "DEB")
  execute_process(COMMAND dpkg-deb --contents "${package}" OUTPUT_VARIABLE listing)
elseif(GENERATOR STREQUAL "RPM")
  execute_process(COMMAND "${RPM}" -qp --queryformat
    "[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]" "${package}"
    OUTPUT_VARIABLE listing)
else()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tvf "${package}" OUTPUT_VARIABLE listing)
  string(REGEX MATCH "^[^\n]*" first "${listing}")
  string(REGEX MATCH "[^ ]*$" first_name "${first}")
  if(NOT first MATCHES "^d" OR NOT first_name STREQUAL "${CPACK_PACKAGE_FILE_NAME}/")
    list(APPEND failures "the first entry is not the top folder: '${first}'")
  endif()
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx) ")
    list(APPEND failures "not the mode a user expects: '${entry}'")
  endif()
  # Owned by root, whoever built it: dpkg and rpm show names, cmake shows a
  # .zip's numbers.
  if(NOT entry MATCHES "^[^ ]+ +([0-9]+ +)?(root/root|root +root|0 +0) ")
    list(APPEND failures "not owned by root: '${entry}'")
  endif()
endforeach()
# A .tar.gz names its owner and has its number: both must be root's.
if(GENERATOR STREQUAL "TGZ")
  find_program(TAR_EXECUTABLE tar)
  execute_process(COMMAND "${TAR_EXECUTABLE}" --numeric-owner -tvzf "${package}"
    OUTPUT_VARIABLE numbers RESULT_VARIABLE status)
  string(REGEX MATCHALL "(^|\n)[^ ]+ [0-9]+/[0-9]+ " owners "${numbers}")
  list(LENGTH owners owned)
  list(LENGTH entries entry_count)
  string(REGEX MATCHALL "(^|\n)[^ ]+ 0/0 " root_owned "${numbers}")
  list(LENGTH root_owned root_count)
  if(NOT status EQUAL 0 OR NOT owned EQUAL entry_count OR NOT root_count EQUAL entry_count)
    list(APPEND failures "not every entry's owner and group number is 0:\n${numbers}")
  endif()
endif()

if(GENERATOR STREQUAL "DEB")
  foreach(field IN ITEMS Package Version Maintainer Description Architecture Multi-Arch)
    execute_process(COMMAND dpkg-deb -f "${package}" ${field}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(deb_${field} "${value}")
  endforeach()
  string(TOLOWER "${CPACK_PACKAGE_NAME}" name)
  # The machine's, unless a cross build names its target's.
  if(DEFINED CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    set(architecture "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
  else()
    execute_process(COMMAND dpkg --print-architecture
      OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  string(REGEX REPLACE "\n.*" "" summary "${deb_Description}")
  foreach(check IN ITEMS "Package|${deb_Package}|${name}"
                         "Version|${deb_Version}|${VERSION}"
                         "Maintainer|${deb_Maintainer}|${MAINTAINER}"
                         "Architecture|${deb_Architecture}|${architecture}"
                         "Multi-Arch|${deb_Multi-Arch}|foreign")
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

if(GENERATOR STREQUAL "RPM")
  # The header as rpm -qi shows it, each file's flags (l: %license, d: %doc)
  # and language, and what the package requires.
  execute_process(COMMAND "${RPM}" -qp --queryformat
    "%{NAME}|%{VERSION}|%{RELEASE}|%{ARCH}|%{LICENSE}|%{PACKAGER}|%{BUILDHOST}|%{SUMMARY}" "${package}"
    OUTPUT_VARIABLE header)
  string(REPLACE "|" ";" header "${header}")
  list(GET header 7 summary)
  string(TOLOWER "${CPACK_PACKAGE_NAME}" name)
  foreach(check IN ITEMS "Name|0|${name}" "Version|1|${VERSION}" "Release|2|1"
                         "Architecture|3|${CPACK_RPM_PACKAGE_ARCHITECTURE}" "License|4|MIT"
                         "Packager|5|${MAINTAINER}" "Build host|6|reproducible")
    string(REPLACE "|" ";" check "${check}")
    list(GET check 0 field)
    list(GET check 1 index)
    list(GET check 2 wanted)
    list(GET header ${index} value)
    if(NOT value STREQUAL wanted)
      list(APPEND failures "${field} is '${value}', not '${wanted}'")
    endif()
  endforeach()
  if(summary STREQUAL "")
    list(APPEND failures "the package has no summary")
  endif()

  execute_process(COMMAND "${RPM}" -qp --queryformat
    "[%{FILEFLAGS:fflags}|%{FILELANGS}|%{FILENAMES}\n]" "${package}" OUTPUT_VARIABLE files)
  string(REGEX REPLACE "\n$" "" files "${files}")
  string(REPLACE "\n" ";" files "${files}")
  foreach(file IN LISTS files)
    string(REPLACE "|" ";" file "${file}")
    list(GET file 0 flags)
    list(GET file 1 language)
    list(GET file 2 path)
    set(wanted_flags "")
    if(path MATCHES "^/usr/share/licenses/.+/")
      set(wanted_flags "l")
    elseif(path MATCHES "^/usr/share/(doc|man)/.+\\.")
      set(wanted_flags "d")
    endif()
    set(wanted_language "")
    if(path MATCHES "^/usr/share/locale/([^/]+)/")
      set(wanted_language "${CMAKE_MATCH_1}")
    endif()
    if(NOT flags STREQUAL wanted_flags OR NOT language STREQUAL wanted_language)
      list(APPEND failures "${path}: flags '${flags}' and language '${language}', "
        "not '${wanted_flags}' and '${wanted_language}'")
    endif()
  endforeach()

  execute_process(COMMAND "${RPM}" -qp --changelog "${package}" OUTPUT_VARIABLE changelog)
  if(NOT changelog MATCHES "^\\* [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9]+ ")
    list(APPEND failures "the changelog does not start with a release: '${changelog}'")
  elseif(NOT changelog MATCHES "^[^\n]* ${MAINTAINER} - ${VERSION}-1\n- ")
    list(APPEND failures "the changelog's newest release is not ${VERSION}-1 by ${MAINTAINER}")
  endif()

  # Only what rpm's generator finds in the programs. With GLIBC and
  # GLIBCXX, only the C and C++ runtime, which every system has: its
  # sonames, each with the versions of its symbols, no newer than those
  # docs/packages.md names. No other library: a library's symbol versions
  # differ between distributions (Fedora's libtinfo has none, which a
  # program linked on Debian would require).
  execute_process(COMMAND "${RPM}" -qp --requires "${package}" OUTPUT_VARIABLE requires)
  string(REGEX REPLACE "\n$" "" requires "${requires}")
  string(REPLACE "\n" ";" requires "${requires}")
  set(word_size "(\\(64bit\\))?")
  if(BITS EQUAL 64)
    set(word_size "\\(64bit\\)")
  elseif(BITS EQUAL 32)
    set(word_size "")
  endif()
  set(newest_GLIBC 0)
  set(newest_GLIBCXX 0)
  foreach(requirement IN LISTS requires)
    set(soname "([a-z][-a-z0-9_+]*)")
    if(DEFINED GLIBC)
      set(soname "(libc|libm|libstdc\\+\\+|libgcc_s|ld-linux[-a-z0-9_]*)")
    endif()
    # rpm writes a 64-bit program's requirements with "(64bit)", a 32-bit
    # one's without, and a soname with no version as "()" or bare.
    if(requirement MATCHES "^${soname}\\.so\\.[0-9]+(\\((([A-Z][A-Z0-9_]*)_([0-9][0-9.]*)|[A-Z][A-Z0-9_]*)?\\))?${word_size}$")
      set(library "${CMAKE_MATCH_4}")
      set(version "${CMAKE_MATCH_5}")
      # Relative relocations packed (ld -z pack-relative-relocs), which
      # glibc loads from 2.36 on.
      if(CMAKE_MATCH_3 STREQUAL "GLIBC_ABI_DT_RELR")
        set(library GLIBC)
        set(version 2.36)
      endif()
      if(library MATCHES "^GLIBC(XX)?$" AND version VERSION_GREATER newest_${library})
        set(newest_${library} "${version}")
      endif()
    elseif(NOT requirement MATCHES "^(rpmlib\\([A-Za-z]+\\) <= [-0-9.]+|rtld\\(GNU_HASH\\))$")
      list(APPEND failures "a requirement not of the programs' runtime: '${requirement}'")
    endif()
  endforeach()
  foreach(library IN ITEMS GLIBC GLIBCXX)
    if(DEFINED ${library} AND NOT newest_${library} VERSION_EQUAL ${library})
      list(APPEND failures "the newest ${library} version it requires is "
        "${newest_${library}}, not ${${library}}, which docs/packages.md names")
    endif()
  endforeach()
endif()

if(GENERATOR STREQUAL "ZIP")
  # Windows' line ends, and only those. Read as bytes: file(READ) as text
  # drops the CRs.
  foreach(text IN ITEMS README.txt LICENSE.txt CHANGELOG.txt)
    file(READ "${WORK}/root/${CPACK_PACKAGE_FILE_NAME}/${text}" content HEX)
    string(REGEX REPLACE "(..)" " \\1" bytes "${content}")
    string(REPLACE " 0d 0a" "" bare "${bytes}")
    if(bytes STREQUAL bare OR bare MATCHES " 0[ad]")
      list(APPEND failures "${text} does not end every line with CRLF")
    endif()
  endforeach()
endif()

if(GENERATOR STREQUAL "TGZ")
  # Plain text with Unix line ends.
  file(READ "${WORK}/root/${CPACK_PACKAGE_FILE_NAME}/README.txt" content HEX)
  if(content MATCHES "^(..)*0d")
    list(APPEND failures "README.txt has a CR")
  endif()
  file(REMOVE_RECURSE "${WORK}/links")
  file(MAKE_DIRECTORY "${WORK}/links")
  string(REPLACE " " ";" LAUNCHERS "${LAUNCHERS}")
  foreach(launcher IN LISTS LAUNCHERS)
    file(CREATE_LINK "../root/${CPACK_PACKAGE_FILE_NAME}/${launcher}"
      "${WORK}/links/${launcher}" SYMBOLIC)
  endforeach()
endif()

# aarch64_plt_entries(<program> <symbol> <out>): where the program's
# AArch64 PLT entry for <symbol> may start, in hexadecimal as objdump writes
# addresses: at the load of its GOT slot (adrp x16; ldr x17), or at the
# landing pad right before it. Empty where there is none.
function(aarch64_plt_entries program symbol out)
  set(${out} "" PARENT_SCOPE)
  execute_process(COMMAND "${READELF}" --wide --relocs "${program}" OUTPUT_VARIABLE relocs)
  if(NOT relocs MATCHES "(^|\n)0*([0-9a-f]+) +[0-9a-f]+ +R_AARCH64_JUMP_SLOT +[0-9a-f]+ +${symbol}@")
    return()
  endif()
  math(EXPR slot "0x${CMAKE_MATCH_2}")
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn -j .plt "${program}" OUTPUT_VARIABLE plt)
  # objdump may put a name of its own between the two.
  set(load " +([0-9a-f]+):\tadrp\tx16, ([0-9a-f]+)[^\n]*\n(\n[0-9a-f]+ <[^\n]*>:\n)? +[0-9a-f]+:\tldr\tx17, \\[x16, #([0-9]+)\\]")
  string(REGEX MATCHALL "${load}" loads "${plt}")
  foreach(entry IN LISTS loads)
    string(REGEX MATCH "${load}" entry "${entry}")
    math(EXPR at "0x${CMAKE_MATCH_2} + ${CMAKE_MATCH_4}")
    if(at EQUAL slot)
      math(EXPR pad "0x${CMAKE_MATCH_1} - 4" OUTPUT_FORMAT HEXADECIMAL)
      string(REGEX REPLACE "^0x" "" pad "${pad}")
      set(${out} "${CMAKE_MATCH_1};${pad}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Debian 13's hardening-check (devscripts 2.25) also looks for AArch64's
# branch protection (BTI and PAC), which no other processor has: it is
# asked for only of a build that asked the compiler for it, and only of a
# hardening-check that knows it.
set(hardening_skip "")
if(HARDENING_CHECK)
  execute_process(COMMAND "${HARDENING_CHECK}" --help OUTPUT_VARIABLE help ERROR_VARIABLE help)
  if(help MATCHES "--nobranchprotection" AND NOT BRANCH_PROTECTION)
    list(APPEND hardening_skip --nobranchprotection)
  endif()
endif()

if(READELF)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${WORK}/root/*")
  foreach(file IN LISTS files)
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46" OR IS_SYMLINK "${file}") # a link's program is checked itself
      continue()
    endif()
    file(RELATIVE_PATH name "${WORK}/root" "${file}")
    execute_process(COMMAND "${READELF}" --wide --file-header --program-headers
      --section-headers --dynamic "${file}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      list(APPEND failures "${READELF} cannot read ${name}")
      continue()
    endif()
    # Loaded at a random address, as a PIE. A static program is one where
    # the C library can start a static PIE, and always on the processors
    # whose Debian 12 glibc has its start file (rcrt1.o): amd64, arm64 and
    # i386. Elsewhere (armhf, armel, ppc64el, s390x, mips64el) it has none:
    # a static program there is plain static, at a fixed address.
    set(pie_required ON)
    if(STATIC AND NOT STATIC_PIE AND NOT PROCESSOR MATCHES "^(x86_64|aarch64|i[3-6]86)$")
      set(pie_required OFF)
    endif()
    if(pie_required AND NOT headers MATCHES "Type: +DYN ")
      list(APPEND failures "${name} is not position-independent")
    elseif(NOT pie_required AND NOT headers MATCHES "Type: +EXEC ")
      list(APPEND failures "${name} is not a plain static executable, which ${PROCESSOR} can start")
    endif()
    if(headers MATCHES "\\] \\.(comment|note) ")
      list(APPEND failures "${name} keeps a section that Debian strips: .${CMAKE_MATCH_1}")
    endif()
    if(STATIC AND headers MATCHES " INTERP |\\(NEEDED\\)")
      list(APPEND failures "${name} is not linked statically")
    endif()
    if(NOT HARDENED)
      continue()
    endif()
    # Its relocations read-only once it has started, at once (-z relro,
    # -z now), including the GOT slots of a static program's IRELATIVE
    # relocations; no executable stack.
    if(NOT headers MATCHES "\n +GNU_RELRO ")
      list(APPEND failures "${name} has no read-only relocations (GNU_RELRO)")
    endif()
    # A plain static program has no dynamic section: nothing of it is bound
    # while it runs, so there is nothing to bind at once.
    if(pie_required AND NOT headers MATCHES "\\(FLAGS\\) +[^\n]*BIND_NOW|\\(FLAGS_1\\) +Flags:[^\n]* NOW")
      list(APPEND failures "${name} does not bind at once (BIND_NOW)")
    endif()
    if(NOT headers MATCHES "\n +GNU_STACK +[^\n]* RW +0x")
      list(APPEND failures "${name} has no stack, or an executable one (GNU_STACK)")
    endif()
    if(HARDENING_CHECK)
      # hardening-check finds the stack protector and fortified calls among
      # the C library's functions that a program imports: a static program
      # imports none, so for it the build's own program is read below.
      # Fortify is on, but no call in the programs has a size known when
      # they are compiled, which is all it can check; and the C runtime's
      # start files of Debian 12 are not marked for control-flow protection
      # (CET), so no program linked with them is (nor does Debian 13's
      # hardening-check find it).
      set(skip --nofortify --nocfprotection ${hardening_skip})
      if(STATIC)
        list(APPEND skip --nostackprotector)
      endif()
      if(NOT pie_required)
        list(APPEND skip --nopie --nobindnow)
      endif()
      execute_process(COMMAND "${HARDENING_CHECK}" ${skip} "${file}"
        OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        list(APPEND failures "hardening-check finds ${name} not hardened:\n${report}")
      endif()
    endif()
    # The stack protector guards main, whose locals are arrays and objects
    # whose address is taken: it calls __stack_chk_fail. Read in the build's
    # own program, which is the package's before it was stripped. How the
    # call reads differs: <__stack_chk_fail@plt> mostly, a static program's
    # <__stack_chk_fail> (on POWER at its local entry, +0x8), i386's PIC
    # <__stack_chk_fail_local>, POWER's PLT stub
    # <...plt_call.__stack_chk_fail@@GLIBC_2.17>. MIPS calls through the
    # GOT, with no name in the code at all: there the program must import
    # the function and the guard it checks (in the dynamic symbol table);
    # a static MIPS program's code tells nothing either way.
    get_filename_component(program "${file}" NAME)
    if(OBJDUMP AND EXISTS "${BUILT}/${program}" AND headers MATCHES "Machine: +MIPS")
      if(NOT headers MATCHES " INTERP ")
        message(STATUS "${name}: a static MIPS program, whose stack protector cannot be read off")
      else()
        execute_process(COMMAND "${READELF}" --wide --dyn-syms "${BUILT}/${program}"
          OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          list(APPEND failures "${READELF} cannot read the symbols of ${BUILT}/${program}")
        elseif(NOT symbols MATCHES " UND __stack_chk_fail@" OR NOT symbols MATCHES " UND __stack_chk_guard@")
          list(APPEND failures "${name}: not built with the stack protector (imports no __stack_chk_fail and __stack_chk_guard)")
        endif()
      endif()
    elseif(OBJDUMP AND EXISTS "${BUILT}/${program}")
      execute_process(COMMAND "${OBJDUMP}" --disassemble=main --no-show-raw-insn "${BUILT}/${program}"
        OUTPUT_VARIABLE main_code RESULT_VARIABLE status)
      if(NOT status EQUAL 0 OR NOT main_code MATCHES "<main>:")
        list(APPEND failures "${OBJDUMP} cannot read main in ${BUILT}/${program}")
      elseif(NOT main_code MATCHES "<([0-9a-f]+\\.plt_call\\.)?__stack_chk_fail(_local)?(@plt|@@GLIBC_[0-9.]+)?(\\+0x8)?>")
        # With branch protection, AArch64's PLT entries start with a landing
        # pad (BTI), which objdump does not name: there the call reads as
        # <another@plt+0x..>, and is known by its address instead.
        set(entries "")
        if(headers MATCHES "Machine: +AArch64")
          aarch64_plt_entries("${BUILT}/${program}" __stack_chk_fail entries)
        endif()
        list(JOIN entries "|" entries)
        if(NOT entries OR NOT main_code MATCHES "\tbl\t(${entries}) ")
          list(APPEND failures "${name}: main is not guarded by the stack protector")
        endif()
      endif()
    endif()
  endforeach()
endif()

if(failures)
  list(JOIN failures "\n  " failures)
  message(FATAL_ERROR "${package}:\n  ${failures}")
endif()
