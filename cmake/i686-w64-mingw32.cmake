# Cross-compiling for 32-bit Windows (x87 floating point) with Debian's
# MinGW-w64 (g++-mingw-w64-i686); the tests would run under a 32-bit Wine
# (wine32:i386).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triple i686-w64-mingw32)
set(cross_wine /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-cross.cmake)
