# Cross-compiling for 32-bit ARM Linux (hard float)
# with Debian's g++-arm-linux-gnueabihf, the tests under
# qemu-user (the processor's row of processors.txt).
set(cross_triple arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
