# Cross-compiling for 64-bit RISC-V Linux
# with Debian's g++-riscv64-linux-gnu; the tests run under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(cross_triple riscv64-linux-gnu)
set(cross_qemu qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
