# What `cmake --install` and the packages put in place.
#
# On Windows, one folder as a user unzips it: trigbench.exe, the licence and
# a short text for Windows users, both with CR LF line ends.
# Elsewhere, the usual Unix layout: bin/trigbench, its manual page, and the
# copyright file and changelog in share/doc/trigbench.
if(WIN32)
  set(windows_documents ${PROJECT_BINARY_DIR}/windows/LICENSE.txt
                        ${PROJECT_BINARY_DIR}/windows/README.txt)
  configure_file(LICENSE ${PROJECT_BINARY_DIR}/windows/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(doc/README-windows.txt.in ${PROJECT_BINARY_DIR}/windows/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS trigbench RUNTIME DESTINATION .)
  install(FILES ${windows_documents} DESTINATION .)
else()
  include(GNUInstallDirs)
  include(cmake/documents.cmake)
  install(TARGETS trigbench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${TRIGBENCH_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${TRIGBENCH_COPYRIGHT} ${TRIGBENCH_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
