# A Debian package: cpack -G DEB in the build directory. For identical bytes
# from two builds, set SOURCE_DATE_EPOCH (the README's recipe takes it from
# the last commit).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME trigbench)
set(CPACK_PACKAGE_VENDOR "the trigbench developers")
set(CPACK_PACKAGE_CONTACT "${TRIGBENCH_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"trigbench times a long run of double-precision cosine and sine
evaluations on one thread and reports the rate in trigonometric
operations per second beside a table of rates measured earlier on other
machines. It sizes the run to the machine with a calibration, takes no
input and writes a short report to standard output.
.
A run takes a quarter of an hour or more on a current machine, and longer
the faster the machine; after \"Minor testing ...\" it prints nothing
until the calibration is done.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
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
    endif()")
endif()
