# The release, written once: its entry at the top of doc/changelog, the
# Debian changelog that every release adds an entry to, newest first. The
# entry's version must be project()'s, and its date (RFC 5322, as Debian
# writes it) is the release date: the manual pages' date and, where no git
# history says when the source last changed, the packages' time stamps.
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
trigbench_release_from_changelog(${PROJECT_SOURCE_DIR}/doc/changelog
  release_version TRIGBENCH_RELEASE_DATE TRIGBENCH_RELEASE_EPOCH)
if(NOT release_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "trigbench: doc/changelog's newest entry is version "
                      "${release_version}, not the project's ${PROJECT_VERSION}; "
                      "a release adds its entry at the top of doc/changelog")
endif()
