// The web build's converter between code page 932, UTF-8 and UTF-32LE,
// behind iconv's own interface so that the engine's conversions run
// unchanged: compat.h points iconv_open, iconv and iconv_close here. Other
// pairs go on to the C library's converter.
#pragma once
#include <cstddef>
#include <iconv.h>

extern "C" {
iconv_t ox_web_iconv_open(const char* to, const char* from);
size_t ox_web_iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft);
int ox_web_iconv_close(iconv_t cd);
}
