# Cross-compiling for 64-bit little-endian POWER Linux
# with Debian's g++-powerpc64le-linux-gnu, the tests under
# qemu-user (the processor's row of processors.txt).
set(cross_triple powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
