# Cross-compiling for 32-bit x86 Linux (x87 floating point)
# with Debian's g++-i686-linux-gnu; the tests run under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triple i686-linux-gnu)
set(cross_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
