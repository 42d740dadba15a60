# The tests: CMake's usual BUILD_TESTING switch, off unless the builder
# turns it on (-DBUILD_TESTING=ON), so that the plain build builds the
# program alone, whatever is installed. Turned on, configure looks for what
# the tests use. Where something they need is missing, it stops, naming
# every package still missing, and forgets the setting, so that the next
# configure in the same folder without it (the plain build, say) finds the
# tests off again rather than stopping. Where only something that some
# tests use is missing, it warns that those tests will be skipped, naming
# the packages: ctest counts a skipped test among those that passed.
option(BUILD_TESTING "Build the tests" OFF)
if(NOT BUILD_TESTING)
  message(STATUS "trigbench: tests are off; configure with "
                 "-DBUILD_TESTING=ON to build them")
  return()
endif()

# Debian/Ubuntu packages for what the tests use and this machine lacks:
# needed ones, and those without which some tests skip.
set(needed "")
set(optional "")
if(NOT TRIGBENCH_GTEST_SOURCE)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND needed libgtest-dev)
  endif()
endif()
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  list(APPEND needed python3)
endif()
if(NOT CMAKE_CROSSCOMPILING)
  # A test configures trigbench with Ninja Multi-Config.
  find_program(TRIGBENCH_NINJA NAMES ninja ninja-build)
  if(NOT TRIGBENCH_NINJA)
    list(APPEND optional ninja-build)
  endif()
endif()
if(TRIGBENCH_INSTALL AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND NOT CMAKE_CROSSCOMPILING)
  # The install tests render the manual page with groff, and check it with
  # man and mandoc.
  find_program(TRIGBENCH_GROFF groff)
  if(NOT TRIGBENCH_GROFF)
    list(APPEND needed groff-base)
  endif()
  find_program(TRIGBENCH_MAN man)
  if(NOT TRIGBENCH_MAN)
    list(APPEND optional man-db)
  endif()
  find_program(TRIGBENCH_MANDOC mandoc)
  if(NOT TRIGBENCH_MANDOC)
    list(APPEND optional mandoc)
  endif()
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT TRIGBENCH_STATIC)
  # The end-to-end tests run the program in a German locale: an installed
  # one, or one compiled from the locale sources.
  if(NOT EXISTS /usr/share/i18n/locales/de_DE)
    execute_process(COMMAND locale -a OUTPUT_VARIABLE locales
                    ERROR_QUIET RESULT_VARIABLE status)
    string(TOLOWER "${locales}" locales)
    if(NOT status EQUAL 0 OR NOT locales MATCHES "de_de\\.utf-?8")
      list(APPEND optional locales)
    endif()
  endif()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  # trigbench-series' chart is drawn by Chromium, and checked against the
  # SVG 1.1 DTD by xmllint.
  find_program(TRIGBENCH_CHROMIUM NAMES chromium chromium-browser)
  if(NOT TRIGBENCH_CHROMIUM)
    list(APPEND optional chromium)
  endif()
  find_program(TRIGBENCH_XMLLINT xmllint)
  if(NOT TRIGBENCH_XMLLINT)
    list(APPEND optional libxml2-utils)
  endif()
  if(NOT EXISTS /usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd)
    list(APPEND optional w3c-sgml-lib)
  endif()
endif()
list(JOIN needed " " needed)
list(JOIN optional " " optional)
string(JOIN " " install ${needed} ${optional})
if(needed)
  unset(BUILD_TESTING CACHE)
  if(optional)
    set(optional "; some tests are skipped without these: ${optional}")
  endif()
  message(FATAL_ERROR "trigbench: the tests need these packages: ${needed}"
                      "${optional} (on Debian or Ubuntu: apt-get install "
                      "${install})")
elseif(optional)
  message(WARNING "trigbench: some tests are skipped without these packages: "
                  "${optional} (on Debian or Ubuntu: apt-get install "
                  "${install})")
endif()

enable_testing()
