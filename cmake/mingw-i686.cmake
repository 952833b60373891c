# Cross toolchain: 32-bit Windows with mingw-w64 (i686, POSIX threads variant).
set(KELVRA_MINGW_TARGET i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
