# Cross-compiling for 64-bit ARM Linux
# with Debian's g++-aarch64-linux-gnu, the tests under
# qemu-user (the processor's row of processors.txt).
set(cross_triple aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
