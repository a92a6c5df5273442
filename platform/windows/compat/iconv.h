// Windows has no C library converter: this stands in for <iconv.h> so that
// the code page 932 converter builds; every pair it does not handle itself
// is refused (EINVAL), as an unknown pair is by iconv.
#pragma once
#include <cstddef>

extern "C" {
typedef void* iconv_t;
iconv_t iconv_open(const char* to, const char* from);
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t cd);
}
