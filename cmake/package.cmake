# The packages, built with CPack in the build folder: a Debian package
# (cpack -G DEB) on Linux, and a zip for Windows users (cpack -G ZIP) from a
# Windows build. Two builds of the same source give identical bytes: every
# time stamp in them is SOURCE_DATE_EPOCH, which, unless set when cpack
# runs, is the time of the source's last commit, or the release date where
# there is no git history (a source tarball, say).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME trigbench)
set(CPACK_PACKAGE_VENDOR "the trigbench developers")
set(CPACK_PACKAGE_CONTACT "${TRIGBENCH_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # trigbench-VERSION-win64.zip, holding one folder of the same name.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"trigbench times a long run of double-precision cosine and sine
evaluations on one thread and reports the rate in trigonometric
operations per second beside a table of rates measured earlier on older
machines. It sizes the run to the machine with a calibration, takes no
input and writes a short report to standard output.
.
A run takes minutes on an idle machine, and longer the faster the
machine (about 8 minutes of calibration at 10 million passes per second,
16 at 20 million; measured runs took from 8 to 23 minutes); after
\"Minor testing ...\" it prints nothing until the calibration is done.
On a busy machine the run is shorter and the rate most often lower.")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
endif()

# Read by cpack when it runs: the time stamp, and what the package needs.
configure_file(cmake/cpack-settings.cmake.in
               ${PROJECT_BINARY_DIR}/cpack-settings.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-settings.cmake)
include(CPack)

# Debian strips programs of the compiler's notes as well as their symbols.
find_program(TRIGBENCH_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
if(TRIGBENCH_OBJCOPY AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${TRIGBENCH_OBJCOPY}\"
        --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/trigbench\"
        COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND \"${TRIGBENCH_OBJCOPY}\"
        --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/trigbench-series\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
