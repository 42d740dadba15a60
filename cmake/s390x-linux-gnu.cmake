# Cross-compiling for IBM Z Linux (big-endian)
# with Debian's g++-s390x-linux-gnu, the tests under
# qemu-user (the processor's row of processors.txt).
set(cross_triple s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
