/*
 * Converts text between CP932 and Unicode through iconv, and upper-cases or copies CP932 text
 * without splitting two-byte characters. The conversions share one loop and differ in the encoding
 * names and the replacement, which must already be in the target encoding. IsLeadByte gives the
 * character width both to that loop's error recovery and to the byte-wise functions. Each
 * conversion opens and closes its own descriptor, so no state passes between calls.
 */
#include "platform/sjis.h"

#include <iconv.h>

#include <cstring>
#include <mutex>

namespace platform::sjis {
namespace {

// "CP932" keeps 0x5C as the backslash and knows the extended characters,
// unlike "SHIFT_JIS".
std::string Convert(const char* to, const char* from, const std::string& in, const std::string& bad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out;
    out.reserve(in.size() * 3 + 4);
    char buf[512];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            // Only the 512-byte buffer is full: iconv has already advanced src and left, so the
            // next pass resumes there.
            if (errno == E2BIG) continue;
            // An undecodable sequence: replace one character and go on.
            out += bad;
            size_t skip = 1;
            if (std::strcmp(from, "CP932") == 0 && IsLeadByte(static_cast<unsigned char>(*src)) && left >= 2) skip = 2;
            if (std::strcmp(from, "UTF-8") == 0) {
                unsigned char c = static_cast<unsigned char>(*src);
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                // A sequence cut off at the end may claim more bytes than remain; unclamped, the
                // unsigned left would wrap round.
                if (skip > left) skip = left;
            }
            src += skip;
            left -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string ToUtf8(const std::string& sjis) { return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD"); }

std::string FromUtf8(const std::string& utf8) { return Convert("CP932", "UTF-8", utf8, "?"); }

std::u32string ToUtf32(const std::string& sjis) {
    // U+FFFD in little-endian order; the explicit length keeps its two zero bytes.
    std::string raw = Convert("UTF-32LE", "CP932", sjis, std::string("\xFD\xFF\0\0", 4));
    std::u32string out;
    for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
        char32_t c = static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8) |
                     (static_cast<unsigned char>(raw[i + 2]) << 16) |
                     (static_cast<char32_t>(static_cast<unsigned char>(raw[i + 3])) << 24);
        out += c;
    }
    return out;
}

std::string Upper(const std::string& sjis) {
    std::string out = sjis;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(c) && i + 1 < out.size()) {
            ++i;  // the trail byte may look like a letter: leave it alone
        } else if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// With size 0 nothing is written, not even the terminator. Otherwise dst is always terminated, and
// false means the text was cut.
bool CopyBounded(char* dst, size_t size, const char* src) {
    if (size == 0) return false;
    size_t n = 0;
    while (src[n] != 0) {
        size_t step = (IsLeadByte(static_cast<unsigned char>(src[n])) && src[n + 1] != 0) ? 2 : 1;
        // One byte stays reserved for the NUL. With size 4, "ab" plus a two-byte character stops
        // at n = 2, since 2 + 2 > 3, and leaves "ab".
        if (n + step > size - 1) {
            dst[n] = 0;
            return false;
        }
        std::memcpy(dst + n, src + n, step);
        n += step;
    }
    dst[n] = 0;
    return true;
}

}  // namespace platform::sjis
