set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZENQO_TRIPLE i686-w64-mingw32)
# Floating point in SSE registers, as on x86_64: with the x87 default a float
# kept in an 80-bit register is compared and stepped in extended precision, so
# the zoom steps and limits came out differently from the 64-bit build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
