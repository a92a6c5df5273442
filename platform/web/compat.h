// What the web toolchain's C++ library (libc++ 13) lacks of C++20, given to
// every file of the web build (-include) so the engine's sources stay as they are.
#pragma once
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
