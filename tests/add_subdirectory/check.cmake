# trigbench as a part of another project (the CMakeLists.txt beside this
# file), configured, built, installed and checked in BUILD:
#   cmake -DSOURCE=trigbench's source -DBUILD=scratch folder
#         -DGENERATOR=... -DMAKE_PROGRAM=... -DCXX=compiler -DNM=nm
#         -P check.cmake
# It must build in the parent's C++20, add no tests to the parent, install
# nothing unless asked to (TRIGBENCH_INSTALL) and then the program, and
# never link fast-math start-up code: not through the user's -Ofast and
# -ffast-math, nor through the parent's -Ofast; and where trigbench cannot
# undo fast math (an option the parent puts on its program), the build
# must stop.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(parent ${BUILD}/build)
set(program ${parent}/trigbench/trigbench)
file(REMOVE_RECURSE ${BUILD})
# Configured afresh, as the parent's checks of what trigbench adds to the
# cache need, with the user's -Ofast for compiling and linking and
# -ffast-math for linking. (Not with warnings as errors: Clang rightly warns
# that trigbench's -fno-fast-math overrides the user's fast math.)
run(configure ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${parent}
    -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_CXX_COMPILER=${CXX} -DTRIGBENCH_SOURCE=${SOURCE}
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DCMAKE_CXX_FLAGS=-Ofast -DCMAKE_EXE_LINKER_FLAGS=-ffast-math)
# Only the program: its link is what fast math could reach.
run(build ${CMAKE_COMMAND} --build ${parent} --target trigbench -j 2)

file(STRINGS ${parent}/compile_commands.json compiled
     REGEX "-std=c\\+\\+20 .*/src/measured_loops\\.cpp")
if(NOT compiled)
  message(FATAL_ERROR "measured_loops.cpp not compiled in the parent's C++20")
endif()
run(listing ${CMAKE_CTEST_COMMAND} --test-dir ${parent} -N)
if(NOT output MATCHES "Total Tests: 0")
  message(FATAL_ERROR "trigbench added tests to the parent:\n${output}")
endif()
run(nm ${NM} ${program})
if(output MATCHES "set_fast_math")
  message(FATAL_ERROR "the program carries fast-math start-up code")
endif()

run(install ${CMAKE_COMMAND} --install ${parent} --prefix ${BUILD}/plain)
file(GLOB_RECURSE installed ${BUILD}/plain/*)
if(installed)
  message(FATAL_ERROR "installed unasked: ${installed}")
endif()
# Asked to, it installs the program: its install script says so (the
# install itself is the install tests' to prove, on trigbench's own build).
run(configure ${CMAKE_COMMAND} ${parent} -DTRIGBENCH_INSTALL=ON)
file(STRINGS ${parent}/trigbench/cmake_install.cmake installs
     REGEX "file\\(INSTALL DESTINATION \"[$]{CMAKE_INSTALL_PREFIX}/bin\" TYPE EXECUTABLE FILES \"${program}\"\\)")
if(NOT installs)
  message(FATAL_ERROR "TRIGBENCH_INSTALL=ON does not install the program")
endif()

# -Ofast set on the program from outside, after trigbench's own settings:
# the link must stop, and leave no program behind.
run(configure ${CMAKE_COMMAND} ${parent} -DPARENT_OFAST_ON_TARGET=ON)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${parent} --target trigbench
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0 OR NOT output MATCHES "fast-math start-up code"
   OR EXISTS ${program})
  message(FATAL_ERROR "-Ofast on the target: the build did not stop:\n${output}")
endif()
message(STATUS "built as a part of a C++20 project, adding no test, "
               "installing only when asked, and never with fast math")
