# What `cmake --install` and the packages put in place.
#
# On Windows, one folder as a user unzips it: trigbench.exe and
# trigbench-series.exe, the licence and a short text for Windows users, both
# with CR LF line ends.
# Elsewhere, the usual Unix layout: bin/trigbench and bin/trigbench-series,
# their manual pages, and the copyright file and changelog in
# share/doc/trigbench.
# All of it is one component, named for the project: the install tests
# install just that, and so keep their list of installed files apart from
# the user's install_manifest.txt.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME trigbench)

if(WIN32)
  set(windows_documents ${PROJECT_BINARY_DIR}/windows/LICENSE.txt
                        ${PROJECT_BINARY_DIR}/windows/README.txt)
  configure_file(LICENSE ${PROJECT_BINARY_DIR}/windows/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(doc/README-windows.txt.in ${PROJECT_BINARY_DIR}/windows/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS trigbench trigbench-series RUNTIME DESTINATION .)
  install(FILES ${windows_documents} DESTINATION .)
  # strip, as an install with --strip runs it (cpack's and the release's), stamps a program's
  # header with SOURCE_DATE_EPOCH (the commit's time, or the release date where there is no
  # git): stripped again with none, the programs are the same bytes from any build of the
  # source, linked without one (--no-insert-timestamp).
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program trigbench.exe trigbench-series.exe)
        execute_process(COMMAND \"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=0 \"${CMAKE_STRIP}\"
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
else()
  include(GNUInstallDirs)
  include(cmake/documents.cmake)
  install(TARGETS trigbench trigbench-series RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${TRIGBENCH_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${TRIGBENCH_COPYRIGHT} ${TRIGBENCH_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
