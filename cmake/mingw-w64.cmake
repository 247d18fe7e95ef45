# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain. The posix thread model is the one
# whose libstdc++ has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORNIC_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORNIC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORNIC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORNIC_MINGW_TRIPLE}-windres)

# Libraries and headers of the target (zlib from libz-mingw-w64-dev) live under the triple's folder;
# programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${VORNIC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their C and C++ runtimes, so they start under wine or on Windows without MinGW's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
