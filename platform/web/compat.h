// What the web toolchain's C++ library (libc++ 13) lacks of C++20, given to
// every file of the web build (-include) so the engine's sources stay as they are.
#pragma once
// The C library's iconv has no code page 932: the engine's conversions go to
// our own (cp932_iconv.cpp), which hands other pairs back to the library.
#include "cp932_iconv.h"  // beside this file: googletest is built without our include path
#define iconv_open ox_web_iconv_open
#define iconv ox_web_iconv
#define iconv_close ox_web_iconv_close

#ifdef __cplusplus
#include <cstring>
#include <type_traits>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
