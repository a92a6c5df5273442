# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, in its posix
# thread model: the win32 model's C++ library has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${OX_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${OX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and tools run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
