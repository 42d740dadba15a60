# Cross-compiling for 64-bit RISC-V Linux
# with Debian's g++-riscv64-linux-gnu, the tests under
# qemu-user (the processor's row of processors.txt).
set(cross_triple riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
