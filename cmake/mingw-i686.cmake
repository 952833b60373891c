# Cross toolchain: 32-bit Windows with mingw-w64 (i686, POSIX threads variant).
set(KELVRA_MINGW_TARGET i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

# Every processor that runs a supported 32-bit Windows has SSE2: the decoders take their SSE2
# path, and floating point uses SSE registers rather than the x87 stack. GCC realigns the
# stack where SSE values need it, since 32-bit Windows keeps it aligned to only 4 bytes.
set(CMAKE_C_FLAGS_INIT   "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
