# Cross-compiling for 32-bit x86 Linux (x87 floating point)
# with Debian's g++-i686-linux-gnu, the tests under
# qemu-user (the processor's row of processors.txt).
set(cross_triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
