// One character at a time: decode from the source form, encode to the
// target, and stop with iconv's own errors (EILSEQ for a character that has
// no form on either side, EINVAL for one cut off at the end of the input,
// E2BIG when the output is full), the input left at that character.
#include "platform/web/cp932_iconv.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <strings.h>

#include "platform/web/cp932_table.h"

#undef iconv_open
#undef iconv
#undef iconv_close

namespace {

namespace t = platform::web::cp932;

// Converts text between CP932, UTF-8 and UTF-32LE behind iconv's calling convention, and passes a
// pair with any other encoding name to the C library. Opening maps the two names to forms and
// keeps them in a heap Converter whose address is the handle. Each convert call then takes one
// character at a time through Decode to a code point and through Encode to bytes. Closing frees
// the Converter, so a handle must come from ox_web_iconv_open and is dead after the close.
enum class Form { Cp932, Utf8, Utf32Le, Other };

// The whole name must match, ignoring case: "utf-8" is known, while "UTF8" or a name with a suffix
// gives Other and so goes to the library.
Form FormOf(const char* name) {
    if (!strcasecmp(name, "CP932") || !strcasecmp(name, "WINDOWS-31J")) return Form::Cp932;
    if (!strcasecmp(name, "UTF-8")) return Form::Utf8;
    if (!strcasecmp(name, "UTF-32LE")) return Form::Utf32Le;
    return Form::Other;
}

struct Converter {
    Form from, to;
    // Holds a real handle only when from is Other; for our own pairs it is -1 and is not used.
    iconv_t other;  // the C library's, for the pairs not ours
};

// Both are negative, so neither can be mistaken for a code point.
constexpr int kBad = -1, kCut = -2;  // undecodable; cut off at the end

// Joins the two lead ranges into consecutive table rows: 0x81-0x9F give 0-30 and 0xE0-0xFC give
// 31-59. Valid only for bytes that pass IsLead.
int LeadIndex(unsigned c) { return c <= 0x9F ? int(c) - 0x81 : int(c) - 0xE0 + 31; }
bool IsLead(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The code point at s (n bytes left) and its length in *used; kBad or kCut.
long Decode(Form f, const unsigned char* s, size_t n, size_t* used) {
    // Needs at least one byte at s, which the caller's loop ensures. *used counts only when a code
    // point is returned.
    switch (f) {
        case Form::Cp932: {
            if (!IsLead(s[0])) {
                *used = 1;
                return t::kSingle[s[0]] == t::kNone ? kBad : t::kSingle[s[0]];
            }
            if (n < 2) return kCut;
            *used = 2;
            // Keeps the column index inside the table row.
            if (s[1] < t::kTrailFirst || s[1] > t::kTrailLast) return kBad;
            uint16_t cp = t::kDouble[LeadIndex(s[0])][s[1] - t::kTrailFirst];
            return cp == t::kNone ? kBad : cp;
        }
        case Form::Utf8: {
            const unsigned c = s[0];
            // The top bits of the first byte give the length; a stray continuation byte
            // (0x80-0xBF) or 0xF8 and above gives 0.
            size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            if (len == 0) return kBad;
            if (n < len) return kCut;
            long cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
            for (size_t i = 1; i < len; ++i) {
                if ((s[i] & 0xC0) != 0x80) return kBad;
                // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
                cp = cp << 6 | (s[i] & 0x3F);
            }
            // Smallest code point allowed for each length, which rejects overlong forms: C0 80
            // decodes to 0, below 0x80.
            static const long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBad;
            *used = len;
            return cp;
        }
        case Form::Utf32Le: {
            if (n < 4) return kCut;
            *used = 4;
            long cp = long(s[0]) | long(s[1]) << 8 | long(s[2]) << 16 | long(s[3]) << 24;
            // The test for a negative value matters where long has 32 bits and a high top byte
            // sets the sign.
            return cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? kBad : cp;
        }
        case Form::Other: break;
    }
    return kBad;
}

// Writes cp's bytes to buf (room for 4); their count, or 0 when cp has no form.
size_t Encode(Form f, long cp, unsigned char* buf) {
    switch (f) {
        case Form::Cp932: {
            if (cp == 0) {
                buf[0] = 0;
                return 1;
            }
            // The binary search relies on kReverse being sorted by ascending code point.
            int lo = 0, hi = t::kReverseCount - 1;
            while (lo <= hi) {
                const int mid = (lo + hi) / 2;
                if (t::kReverse[mid].codePoint == cp) {
                    const uint16_t code = t::kReverse[mid].code;
                    if (code < 0x100) {
                        buf[0] = static_cast<unsigned char>(code);
                        return 1;
                    }
                    // Two-byte codes go out high byte first, so the lead byte precedes the trail
                    // byte.
                    buf[0] = static_cast<unsigned char>(code >> 8);
                    buf[1] = static_cast<unsigned char>(code);
                    return 2;
                }
                if (t::kReverse[mid].codePoint < cp) lo = mid + 1;
                else hi = mid - 1;
            }
            return 0;
        }
        case Form::Utf8:
            if (cp < 0x80) {
                buf[0] = static_cast<unsigned char>(cp);
                return 1;
            }
            if (cp < 0x800) {
                buf[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
                buf[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                return 2;
            }
            if (cp < 0x10000) {
                buf[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
                buf[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
                buf[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                return 3;
            }
            // U+1F600 becomes F0 9F 98 80.
            buf[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
            buf[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            buf[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            buf[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            return 4;
        case Form::Utf32Le:
            for (int i = 0; i < 4; ++i) buf[i] = static_cast<unsigned char>(cp >> (8 * i));
            return 4;
        case Form::Other: break;
    }
    return 0;
}

}  // namespace

extern "C" {

iconv_t ox_web_iconv_open(const char* to, const char* from) {
    Form f = FormOf(from), g = FormOf(to);
    // One unknown name sends the whole pair to the library, and from is stored as Other because
    // the later calls test only that field.
    if (f == Form::Other || g == Form::Other) {
        // With the macros undefined above, this is the library's function and not a call back into
        // this one.
        iconv_t other = iconv_open(to, from);
        if (other == reinterpret_cast<iconv_t>(-1)) return other;
        return reinterpret_cast<iconv_t>(new (std::nothrow) Converter{Form::Other, Form::Other, other});
    }
    auto* c = new (std::nothrow) Converter{f, g, reinterpret_cast<iconv_t>(-1)};
    if (!c) {
        errno = ENOMEM;
        return reinterpret_cast<iconv_t>(-1);
    }
    return reinterpret_cast<iconv_t>(c);
}

size_t ox_web_iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    auto* c = reinterpret_cast<Converter*>(cd);
    if (c->from == Form::Other) return iconv(c->other, in, inLeft, out, outLeft);
    if (!in || !*in) return 0;  // no shift state to reset or flush
    while (*inLeft > 0) {
        size_t used = 0;
        const long cp = Decode(c->from, reinterpret_cast<const unsigned char*>(*in), *inLeft, &used);
        if (cp == kCut) {
            errno = EINVAL;
            return static_cast<size_t>(-1);
        }
        unsigned char buf[4];
        // An undecodable character and one the target lacks both end up as a count of 0.
        const size_t n = cp == kBad ? 0 : Encode(c->to, cp, buf);
        if (n == 0) {
            errno = EILSEQ;
            return static_cast<size_t>(-1);
        }
        // Checked before the copy, so the output never ends in part of a character and the caller
        // can resume with more room.
        if (n > *outLeft) {
            errno = E2BIG;
            return static_cast<size_t>(-1);
        }
        std::memcpy(*out, buf, n);
        *out += n;
        *outLeft -= n;
        *in += used;
        *inLeft -= used;
    }
    return 0;
}

int ox_web_iconv_close(iconv_t cd) {
    auto* c = reinterpret_cast<Converter*>(cd);
    // The library's handle is closed first, while the Converter that holds it still exists.
    int r = c->from == Form::Other ? iconv_close(c->other) : 0;
    delete c;
    return r;
}

}  // extern "C"
