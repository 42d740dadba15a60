# The check that runs after each link of the program
# (cmake/fast-math-check.cmake), run on its own, so that what it does is
# shown whatever the generator (Make deletes a target whose command failed
# anyway, Ninja does not):
#   cmake -DCC=C compiler -DNM=nm -DCHECK=fast-math-check.cmake
#         -DBUILD=scratch folder -P fast_math_check.cmake
# A program that carries set_fast_math (here a function of that name, as
# GCC's crtfastmath.o brings in) is removed and the check fails, saying
# why; a program without it is kept and passes.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${BUILD})
file(WRITE ${BUILD}/plain.c "int main(void) { return 0; }\n")
file(WRITE ${BUILD}/fast.c "void set_fast_math(void) {}\n"
                           "int main(void) { set_fast_math(); return 0; }\n")

foreach(program IN ITEMS plain fast)
  execute_process(COMMAND ${CC} -o ${BUILD}/${program} ${BUILD}/${program}.c
                  RESULT_VARIABLE status ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CC} could not link ${program}.c:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM}
                          -DPROGRAM=${BUILD}/${program} -P ${CHECK}
                  RESULT_VARIABLE status${program}
                  OUTPUT_VARIABLE output${program}
                  ERROR_VARIABLE output${program})
endforeach()

if(NOT statusplain EQUAL 0 OR NOT EXISTS ${BUILD}/plain)
  message(FATAL_ERROR "a program without fast math failed or was removed "
                      "(status ${statusplain}):\n${outputplain}")
endif()
if(statusfast EQUAL 0 OR NOT outputfast MATCHES "fast-math start-up code"
   OR EXISTS ${BUILD}/fast)
  if(EXISTS ${BUILD}/fast)
    set(kept "kept")
  else()
    set(kept "removed")
  endif()
  message(FATAL_ERROR "a program with set_fast_math must be removed and fail "
                      "the check, saying why; status ${statusfast}, the "
                      "program ${kept}:\n${outputfast}")
endif()
message(STATUS "set_fast_math: the program removed and the build stopped; "
               "without it: the program kept")
