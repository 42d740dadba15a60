# The tests: CMake's usual BUILD_TESTING switch. Left unset, the tests are
# built where everything they need is installed, and otherwise left out with
# a note naming the packages that turn them on, so that running the
# benchmark needs nothing but CMake and a compiler. Set ON, they are
# required: configure stops, naming every package still missing, and
# forgets the setting, so that the next configure in the same folder without
# it (the plain build, say) finds the tests off again rather than stopping.

# Debian/Ubuntu packages for what the tests need and this machine lacks.
set(missing_test_packages "")
if(NOT TRIGBENCH_GTEST_SOURCE)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND missing_test_packages libgtest-dev)
  endif()
endif()
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  list(APPEND missing_test_packages python3)
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  # The install test renders the manual page.
  find_program(TRIGBENCH_GROFF groff)
  if(NOT TRIGBENCH_GROFF)
    list(APPEND missing_test_packages groff-base)
  endif()
endif()
list(JOIN missing_test_packages " " missing_test_packages)

if(NOT DEFINED CACHE{BUILD_TESTING})
  if(missing_test_packages)
    message(STATUS "trigbench: tests are off; to turn them on, install "
                   "${missing_test_packages} and configure again")
    set(BUILD_TESTING OFF)
  else()
    set(BUILD_TESTING ON)
  endif()
elseif(BUILD_TESTING AND missing_test_packages)
  unset(BUILD_TESTING CACHE)
  message(FATAL_ERROR "trigbench: the tests need these packages: "
                      "${missing_test_packages} (on Debian or Ubuntu: "
                      "apt-get install ${missing_test_packages})")
else()
  # Set on the command line: typed and described as CTest's module would.
  set_property(CACHE BUILD_TESTING PROPERTY TYPE BOOL)
  set_property(CACHE BUILD_TESTING PROPERTY HELPSTRING "Build the tests")
endif()

if(BUILD_TESTING)
  enable_testing()
endif()
