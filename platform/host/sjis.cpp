/*
 * Converts text between Shift-JIS (CP932), UTF-8 and UTF-32 through iconv, and carries host file
 * names through Shift-JIS without loss. Text conversions put a replacement where a character
 * cannot be converted; FromHostName instead writes an eight-byte escape unit for it, which
 * ToHostName turns back into the original bytes. The functions that read Shift-JIS into Unicode
 * share one walker, which separates escape units from plain runs so that iconv sees only the plain
 * ones. Nothing is kept between calls: each conversion opens and closes its own descriptor.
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
    // iconv_open takes the target encoding first. When the pair is not supported, the input comes
    // back unconverted.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out;
    // Three bytes per input byte covers half-width katakana, one byte in CP932 and three in UTF-8.
    // It is only a hint; the string grows when the target needs more.
    out.reserve(in.size() * 3 + 4);
    char buf[512];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        // Append before looking at the result: even a failing call may have converted the
        // characters ahead of the failure.
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            // The buffer is full, not the input bad. iconv has already advanced src and left, so
            // the next round resumes there with an empty buffer.
            if (errno == E2BIG) continue;
            // An undecodable sequence: replace one character and go on.
            out += bad;
            size_t skip = 1;
            // Drop the trail byte with its lead, or it would be read as a character of its own. A
            // lead byte at the very end is skipped alone.
            if (std::strcmp(from, "CP932") == 0 && IsLeadByte(static_cast<unsigned char>(*src)) && left >= 2) skip = 2;
            if (std::strcmp(from, "UTF-8") == 0) {
                unsigned char c = static_cast<unsigned char>(*src);
                // The first byte gives the length, so a three-byte character that CP932 lacks
                // (first byte 0xE3, say) yields one replacement and not three.
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                // A sequence cut off by the end of the text must not take left below zero, where
                // it would wrap round.
                if (skip > left) skip = left;
            }
            src += skip;
            left -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

// Escape units: see sjis.h.
constexpr unsigned char kUnitFirst = 0x85, kUnitNext = 0x86;
// Four lead/trail pairs of six bits each: 24 bits, enough for 0x10FFFF.
constexpr size_t kUnitSize = 8;
constexpr char32_t kReplacement = 0xFFFD;
// These values lie among the surrogates, which ReadUtf8 refuses, so a stray byte's unit cannot be
// confused with that of a real character.
constexpr char32_t kStrayByteBase = 0xDC00;  // + the byte, for bytes 0x80-0xFF

// Rebuilds the value from six bits per trail byte, highest first: 85 80 86 80 86 81 86 9C gives 1
// << 6 | 0x1C = 0x5C, the backslash. The value may be as high as 0xFFFFFF, so callers check it
// before using it as a character. On false *cp is untouched.
bool ReadUnit(const std::string& s, size_t i, char32_t* cp) {
    if (i + kUnitSize > s.size()) return false;
    char32_t v = 0;
    for (size_t k = 0; k < kUnitSize; k += 2) {
        unsigned char lead = static_cast<unsigned char>(s[i + k]), trail = static_cast<unsigned char>(s[i + k + 1]);
        if (lead != (k == 0 ? kUnitFirst : kUnitNext) || trail < 0x80 || trail > 0xBF) return false;
        v = v << 6 | (trail - 0x80u);
    }
    *cp = v;
    return true;
}

// The inverse of ReadUnit. Each pair is a lead byte and a trail of 0x80-0xBF, so code that steps
// by characters passes over a unit without seeing a separator or a letter in it.
void AppendUnit(std::string* out, char32_t cp) {
    for (int k = 0; k < 4; ++k) {
        *out += static_cast<char>(k == 0 ? kUnitFirst : kUnitNext);
        *out += static_cast<char>(0x80 + ((cp >> (6 * (3 - k))) & 0x3F));
    }
}

bool IsScalar(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

void AppendUtf8(std::string* out, char32_t cp) {
    if (!IsScalar(cp)) cp = kReplacement;
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | cp >> 6);
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | cp >> 12);
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | cp >> 18);
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 character at s[i] (its code point in *cp),
// 0 for a byte that starts none.
size_t ReadUtf8(const std::string& s, size_t i, char32_t* cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // 0xC0, 0xC1 and 0xF5-0xFF start no character; a continuation byte neither.
    size_t n = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // The mask strips the length bits of the first byte: for n = 3, 0x7F >> 3 leaves the low four.
    char32_t v = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        v = v << 6 | (t & 0x3F);
    }
    // Smallest code point that needs each length. E0 80 AF would decode to 0x2F, below 0x800, and
    // is refused, so '/' has a single spelling.
    static constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!IsScalar(v) || (n > 1 && v < kShortest[n])) return 0;
    *cp = v;
    return n;
}

// Walks Shift-JIS text character by character, handing runs of plain text to
// plain() and the code point of each escape unit to unit().
template <class Plain, class Unit>
void Walk(const std::string& s, Plain plain, Unit unit) {
    size_t start = 0, i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        // Tested only where a character starts, so a 0x85 that is the trail byte of another
        // character is not taken for a unit.
        if (c == kUnitFirst && ReadUnit(s, i, &cp)) {
            if (i > start) plain(s.substr(start, i - start));
            unit(cp);
            i += kUnitSize;
            start = i;
            continue;
        }
        i += (IsLeadByte(c) && i + 1 < s.size()) ? 2 : 1;
    }
    if (start < s.size()) plain(s.substr(start));
}

bool IsStrayByte(char32_t cp) { return cp >= kStrayByteBase + 0x80 && cp <= kStrayByteBase + 0xFF; }

// One character at a time through iconv, the descriptor opened at the first
// character that needs it (an ASCII name needs none) and held for the name.
struct OneWay {
    const char *to, *from;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    // Set even when opening fails, so that a missing converter is not looked up again for each
    // character.
    bool opened = false;
    OneWay(const char* to, const char* from) : to(to), from(from) {}
    ~OneWay() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    bool Run(const std::string& in, std::string* out) {
        if (!opened) cd = iconv_open(to, from);
        opened = true;
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        char buf[16];
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char* dst = buf;
        size_t room = sizeof buf;
        // Returns the descriptor to its initial state, since an earlier character may have failed
        // halfway.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Unlike Convert this replaces nothing: failure is reported and *out stays as it was. A
        // positive result, meaning an inexact conversion, passes, which is why FromHostName also
        // converts back and compares.
        if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) return false;
        out->assign(buf, static_cast<size_t>(dst - buf));
        return true;
    }
};

// Plain Shift-JIS (no escape units) to UTF-32 code points.
void AppendUtf32(const std::string& sjis, std::u32string* out) {
    // Naming the byte order keeps a byte order mark out of the output. The replacement is U+FFFD
    // in that order, with its length given because it contains zero bytes.
    std::string raw = Convert("UTF-32LE", "CP932", sjis, std::string("\xFD\xFF\0\0", 4));
    for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
        char32_t c = static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8) |
                     (static_cast<unsigned char>(raw[i + 2]) << 16) |
                     (static_cast<char32_t>(static_cast<unsigned char>(raw[i + 3])) << 24);
        *out += c;
    }
}

}  // namespace

// The gap from 0xA0 to 0xDF holds the single-byte half-width katakana. The trail byte is not
// examined here.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// For text to be shown: a stray byte becomes U+FFFD, so the host name cannot be recovered from the
// result.
std::string ToUtf8(const std::string& sjis) {
    std::string out;
    Walk(
        sjis, [&](const std::string& run) { out += Convert("UTF-8", "CP932", run, "\xEF\xBF\xBD"); },
        [&](char32_t cp) { AppendUtf8(&out, IsStrayByte(cp) ? kReplacement : cp); });
    return out;
}

std::string ToHostName(const std::string& sjis) {
    std::string out;
    Walk(
        sjis, [&](const std::string& run) { out += Convert("UTF-8", "CP932", run, "\xEF\xBF\xBD"); },
        [&](char32_t cp) {
            // The unit value 0xDCE9 gives back the single byte 0xE9, although the result is then
            // not valid UTF-8.
            if (IsStrayByte(cp)) out += static_cast<char>(cp - kStrayByteBase);
            else AppendUtf8(&out, cp);
        });
    return out;
}

// False for empty and pure ASCII text, and for text with even one malformed sequence.
bool IsUtf8BeyondAscii(const std::string& text) {
    bool beyond = false;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t n = ReadUtf8(text, i, &cp);
        if (n == 0) return false;
        beyond |= cp >= 0x80;
        i += n;
    }
    return beyond;
}

std::string FromHostName(const std::string& host) {
    OneWay to("CP932", "UTF-8"), back("UTF-8", "CP932");
    std::string out, sjis, again;
    for (size_t i = 0; i < host.size();) {
        char32_t cp = 0;
        size_t n = ReadUtf8(host, i, &cp);
        if (n == 0) {
            // Only this one byte is escaped; reading resumes at the next, which may start a good
            // character.
            AppendUnit(&out, kStrayByteBase + static_cast<unsigned char>(host[i]));
            ++i;
            continue;
        }
        std::string one = host.substr(i, n);
        i += n;
        if (cp == '\\') {
            AppendUnit(&out, cp);  // inside a host name; the engine would split there
        } else if (cp < 0x80) {
            out += one;
        } else if (to.Run(one, &sjis) && back.Run(sjis, &again) && again == one) {
            // Kept as Shift-JIS only if converting back gives the same bytes; otherwise two host
            // names could end up with one engine name.
            out += sjis;
        } else {
            AppendUnit(&out, cp);
        }
    }
    return out;
}

// Lossy: a character without a CP932 form becomes "?" and no escape units are written. Names that
// must find their file again go through FromHostName.
std::string FromUtf8(const std::string& utf8) { return Convert("CP932", "UTF-8", utf8, "?"); }

std::u32string ToUtf32(const std::string& sjis) {
    std::u32string out;
    Walk(
        sjis, [&](const std::string& run) { AppendUtf32(run, &out); },
        [&](char32_t cp) { out += IsScalar(cp) && !IsStrayByte(cp) ? cp : kReplacement; });
    return out;
}

// Changes ASCII letters only and keeps the length. In the pair 0x83 0x61 the second byte equals
// 'a' but stays as it is.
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

// Copies as many whole characters as fit and returns true only if that was all of them. With size
// 5, three ASCII letters and a two-byte character leave just the letters, since 3 + 2 exceeds the
// 4 bytes beside the terminator. With size 0 nothing is written, not even the terminator.
bool CopyBounded(char* dst, size_t size, const char* src) {
    if (size == 0) return false;
    size_t n = 0;
    while (src[n] != 0) {
        // A lead byte right before the terminator counts as one byte, so the loop cannot step over
        // the end of src.
        size_t step = (IsLeadByte(static_cast<unsigned char>(src[n])) && src[n + 1] != 0) ? 2 : 1;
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
