# Cross toolchain: 64-bit Windows with mingw-w64 (x86_64, POSIX threads variant).
set(KELVRA_MINGW_TARGET x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
