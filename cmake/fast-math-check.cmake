# Run after each link of the program:
#   cmake -DNM=nm -DPROGRAM=path/to/trigbench -P fast-math-check.cmake
# GCC and Clang link start-up code (set_fast_math, from GCC's crtfastmath.o)
# that flushes subnormal numbers to zero for the whole run when fast math
# reaches the link by any route: a user's or a parent project's flags, a
# compiler named with -Ofast, options set on the target from outside, a
# compiler configured to add them by default. The build's own options keep
# it out of the usual routes; this check catches the rest. A program that
# carries the code is removed, so that no later build takes it for up to
# date, and the build stops.
execute_process(COMMAND "${NM}" "${PROGRAM}"
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "trigbench: ${NM} cannot read ${PROGRAM}: ${errors}")
endif()
string(FIND "${symbols}" "set_fast_math" found)
if(NOT found EQUAL -1)
  file(REMOVE "${PROGRAM}")
  message(FATAL_ERROR
    "trigbench: the program was linked with fast-math start-up code "
    "(set_fast_math), which flushes subnormal numbers to zero for the whole "
    "run; it has been removed. Take -Ofast, -ffast-math and "
    "-funsafe-math-optimizations out of the flags that reach trigbench's link.")
endif()
if(symbols STREQUAL "")
  # A program linked without its symbol table (-s) cannot be checked.
  message(WARNING "trigbench: ${PROGRAM} has no symbols, so it cannot be "
                  "checked for fast-math start-up code")
endif()
