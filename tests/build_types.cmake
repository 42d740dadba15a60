# Whether a plain `cmake --build` gives an optimised program, and whether
# configure says so where it does not; checked by configuring alone, in BUILD:
#   cmake -DSOURCE=trigbench's source -DBUILD=scratch folder -DCXX=compiler
#         -DCASE=single-config -DGENERATOR=... -DMAKE_PROGRAM=...
#         -P build_types.cmake
#   cmake ... -DCASE=multi-config -DNINJA=ninja -P build_types.cmake
# single-config, with a single-configuration generator: build type
# "release" (CMake ignores the case) is optimised and not announced, Debug
# is announced. multi-config, with Ninja Multi-Config: trigbench's own
# build is optimised and not announced, one whose default build type is
# Debug is announced, and so is a parent project (add_subdirectory) that
# chooses no default.
# Says "skipped:" where multi-config finds no ninja.
cmake_minimum_required(VERSION 3.20)

# The compile command of the measured loops, as `cmake --build` would run it.
function(loop_compile_command folder)
  if(CASE STREQUAL "multi-config")
    execute_process(COMMAND ${NINJA} -C ${folder} -t commands
                    OUTPUT_VARIABLE commands RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "ninja -t commands failed in ${folder}")
    endif()
    string(REGEX MATCH "[^\n]*-c [^\n]*/src/measured_loops\\.cpp[^\n]*\n" command
           "${commands}")
  else()
    file(STRINGS ${folder}/compile_commands.json command
         REGEX "-c [^\n]*/src/measured_loops\\.cpp")
  endif()
  if(NOT command)
    message(FATAL_ERROR "no compile command for measured_loops.cpp in ${folder}")
  endif()
  set(command "${command}" PARENT_SCOPE)
endfunction()

# Configures (afresh, or again with the same folders), then requires the loops
# compiled optimised and nothing said, or unoptimised and announced.
function(check what expected folder)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -B ${folder}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what}: configure failed:\n${output}")
  endif()
  loop_compile_command(${folder})
  if(command MATCHES " -O[1-3s]? ")
    set(compiled "optimised")
  else()
    set(compiled "unoptimised")
  endif()
  string(REGEX MATCH "trigbench: [^\n]*unoptimised loops[^\n]*" said "${output}")
  if(NOT compiled STREQUAL expected
     OR (expected STREQUAL "optimised" AND said)
     OR (expected STREQUAL "unoptimised" AND NOT said))
    message(FATAL_ERROR "${what}: expected ${expected} loops, announced if "
            "unoptimised; compiled ${compiled}, configure said "
            "\"${said}\":\n${command}")
  endif()
  if(NOT said)
    set(said "optimised, and nothing said")
  endif()
  message(STATUS "${what}: ${said}")
endfunction()

file(REMOVE_RECURSE ${BUILD})
if(CASE STREQUAL "single-config")
  set(generator -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  check("build type release" optimised ${BUILD}/own
        -S ${SOURCE} ${generator} -DCMAKE_CXX_COMPILER=${CXX}
        -DCMAKE_BUILD_TYPE=release)
  check("build type Debug" unoptimised ${BUILD}/own
        -S ${SOURCE} -DCMAKE_BUILD_TYPE=Debug)
elseif(CASE STREQUAL "multi-config")
  if(NOT NINJA)
    # The test's SKIP_REGULAR_EXPRESSION (a script cannot exit with 77).
    message("skipped: no ninja (Debian: ninja-build) for Ninja Multi-Config")
    return()
  endif()
  set(generator -G "Ninja Multi-Config" -DCMAKE_MAKE_PROGRAM=${NINJA})
  check("Ninja Multi-Config" optimised ${BUILD}/own
        -S ${SOURCE} ${generator} -DCMAKE_CXX_COMPILER=${CXX})
  check("default build type Debug" unoptimised ${BUILD}/own
        -S ${SOURCE} -DCMAKE_DEFAULT_BUILD_TYPE=Debug)
  check("a parent project that chooses no default" unoptimised ${BUILD}/parent
        -S ${CMAKE_CURRENT_LIST_DIR}/add_subdirectory ${generator}
        -DCMAKE_CXX_COMPILER=${CXX} -DTRIGBENCH_SOURCE=${SOURCE})
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
