// Shift-JIS (code page 932) helpers. Engine strings are Shift-JIS bytes; the
// platform converts at its edges (window title, boxes, file names, glyphs).
#pragma once
#include <cstddef>
#include <string>

namespace platform::sjis {

// True for a byte that starts a two-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsLeadByte(unsigned char c);
// Converts Shift-JIS to UTF-8; undecodable bytes become U+FFFD.
std::string ToUtf8(const std::string& sjis);
// Converts UTF-8 to Shift-JIS; characters without a mapping become '?'.
std::string FromUtf8(const std::string& utf8);
// Decodes Shift-JIS to UTF-32 code points.
std::u32string ToUtf32(const std::string& sjis);
// Upper-cases ASCII letters, leaving both bytes of double-byte characters alone.
std::string Upper(const std::string& sjis);
// Copies src into dst[size] without overflow and without cutting a two-byte
// character in half; returns false when the text was cut.
bool CopyBounded(char* dst, size_t size, const char* src);

}  // namespace platform::sjis
