// What MinGW's C library lacks of the POSIX calls the shared layer makes,
// given to every file of the Windows build (-include) so the engine's sources
// stay as they are. No <windows.h> here: its names clash with the engine's.
#pragma once
#define _USE_MATH_DEFINES 1  // M_PI

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif
// pread(2): reads at an offset without moving the descriptor's position.
ssize_t ox_windows_pread(int fd, void* buf, size_t bytes, off_t offset);
#ifdef __cplusplus
}
#endif
#define pread ox_windows_pread

// The C library has no iconv: the engine's conversions (code page 932,
// UTF-8, UTF-32LE) go to the converter the web build uses too.
#include "../web/cp932_iconv.h"
#define iconv_open ox_web_iconv_open
#define iconv ox_web_iconv
#define iconv_close ox_web_iconv_close

// setenv(3) and unsetenv(3) over the C library's _putenv_s (an empty value
// removes the variable there).
#include <stdlib.h>
static inline int ox_windows_setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && getenv(name)) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}
static inline int ox_windows_unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
#define setenv ox_windows_setenv
#define unsetenv ox_windows_unsetenv

// mkdir(2) with its mode, which Windows' folders do not have; the path is
// UTF-8, made wide for the call.
#include <direct.h>
#include <io.h>
#include <stdio.h>
#ifdef __cplusplus
extern "C" {
#endif
int ox_windows_mkdir(const char* utf8Path, unsigned mode);
// fmemopen(3) for reading: the bytes through a temporary file, which the
// C library deletes when the stream closes.
FILE* ox_windows_fmemopen(void* buf, size_t size, const char* mode);
#ifdef __cplusplus
}
#endif
#define mkdir(path, mode) ox_windows_mkdir(path, mode)
#define fmemopen ox_windows_fmemopen
