# Cross toolchain for Windows with mingw-w64, POSIX threads variant, for the target named by
# KELVRA_MINGW_TARGET (i686 or x86_64), which the per-architecture toolchain file sets.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KELVRA_MINGW_TARGET})

set(CMAKE_C_COMPILER   ${KELVRA_MINGW_TARGET}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVRA_MINGW_TARGET}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  ${KELVRA_MINGW_TARGET}-w64-mingw32-windres)
set(KELVRA_WIDL        ${KELVRA_MINGW_TARGET}-w64-mingw32-widl)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVRA_MINGW_TARGET}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Everything links the runtime in, so the DLLs and the test programs need only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
