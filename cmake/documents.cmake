# The documents installed beside the programs: their manual pages, the copyright
# file (the licence in Debian's machine-readable form) and the changelog.
# The version, the release date and the maintainer are filled in here, so
# each is written once; the changelog is copied as it is.
# Where gzip is at hand the page and the changelog are installed compressed,
# reproducibly (-n: no name or time stamp), as Debian installs them.

configure_file(doc/trigbench.1.in ${PROJECT_BINARY_DIR}/doc/trigbench.1 @ONLY)
configure_file(doc/trigbench-series.1.in ${PROJECT_BINARY_DIR}/doc/trigbench-series.1 @ONLY)
configure_file(doc/changelog ${PROJECT_BINARY_DIR}/doc/changelog COPYONLY)

# The licence as a DEP-5 paragraph: each line indented by one space, and
# empty lines written as " .".
file(READ LICENSE licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " TRIGBENCH_LICENSE_TEXT " ${licence}")
configure_file(doc/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
set(TRIGBENCH_COPYRIGHT ${PROJECT_BINARY_DIR}/doc/copyright)

find_program(TRIGBENCH_GZIP gzip)
if(TRIGBENCH_GZIP)
  foreach(document IN ITEMS trigbench.1 trigbench-series.1 changelog)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/doc/${document}.gz
      COMMAND ${TRIGBENCH_GZIP} -9 -n -k -f ${document}
      DEPENDS ${PROJECT_BINARY_DIR}/doc/${document}
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/doc
      VERBATIM)
  endforeach()
  set(TRIGBENCH_MANUAL_PAGE ${PROJECT_BINARY_DIR}/doc/trigbench.1.gz
                            ${PROJECT_BINARY_DIR}/doc/trigbench-series.1.gz)
  set(TRIGBENCH_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_custom_target(trigbench_documents ALL
    DEPENDS ${TRIGBENCH_MANUAL_PAGE} ${TRIGBENCH_CHANGELOG})
else()
  set(TRIGBENCH_MANUAL_PAGE ${PROJECT_BINARY_DIR}/doc/trigbench.1
                            ${PROJECT_BINARY_DIR}/doc/trigbench-series.1)
  set(TRIGBENCH_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog)
endif()
