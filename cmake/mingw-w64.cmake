# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, whose libstdc++ has std::thread and std::mutex):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the Windows side only, so the
# host's Qt and GoogleTest are never picked up; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# FFmpeg, the SoX resampler and libebur128 for Windows: the static prefix
# that tools/build-windows-ffmpeg.sh builds, found by pkg-config there alone,
# never the host's .pc files, so that the same pkg_check_modules finds the
# Linux libraries natively and these when cross-compiling. Inside a root
# path, the prefix's own library paths are searched as they are.
if(NOT QUIRNEL_WINDOWS_SOUND_PREFIX)
  execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../tools/build-windows-ffmpeg.sh" --print-prefix
    OUTPUT_VARIABLE QUIRNEL_WINDOWS_SOUND_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT EXISTS "${QUIRNEL_WINDOWS_SOUND_PREFIX}/lib/pkgconfig/libavformat.pc")
  message(WARNING "No FFmpeg for Windows in ${QUIRNEL_WINDOWS_SOUND_PREFIX}: tools/build-windows-ffmpeg.sh builds it")
endif()
# CMake's test projects get it too, instead of asking the script again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUIRNEL_WINDOWS_SOUND_PREFIX)
list(APPEND CMAKE_FIND_ROOT_PATH "${QUIRNEL_WINDOWS_SOUND_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${QUIRNEL_WINDOWS_SOUND_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C and C++ runtimes and winpthread linked in: an .exe runs with no DLLs
# beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# CTest runs the Windows executables under Wine (Debian's wine64 package).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
