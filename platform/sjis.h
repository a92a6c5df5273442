// Shift-JIS (code page 932) helpers. Engine strings are Shift-JIS bytes; the
// platform converts at its edges (window title, boxes, file names, glyphs).
#pragma once
#include <cstddef>
#include <string>

namespace platform::sjis {

// True for a byte that starts a two-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsLeadByte(unsigned char c);
// Converts Shift-JIS to UTF-8; undecodable bytes become U+FFFD. Escape
// units (below) give the character they carry.
std::string ToUtf8(const std::string& sjis);
// Converts UTF-8 to Shift-JIS; characters without a mapping become '?'.
std::string FromUtf8(const std::string& utf8);
// Host names to Shift-JIS and back without loss. A character that code page
// 932 lacks or maps only one way (〜 U+301C, − U+2212, é, emoji...), a '\'
// inside a host name and a byte that is not UTF-8 travel as one escape unit
// of 8 bytes: 0x85 t, 0x86 t, 0x86 t, 0x86 t, each t = 0x80 + 6 bits of the
// code point (a stray byte b is carried as U+DC00 + b). Code page 932 leaves
// lead bytes 0x85 and 0x86 unassigned, so no real Shift-JIS text holds a
// unit, and a unit has no 0x5C, '/' or letter byte: the engine may split
// folders, upper-case and append Shift-JIS names around it.
std::string FromHostName(const std::string& host);
// The host bytes of a Shift-JIS name (escape units undone).
std::string ToHostName(const std::string& sjis);
// True when text is well-formed UTF-8 holding a character beyond ASCII (text
// a Linux editor wrote, rather than Shift-JIS).
bool IsUtf8BeyondAscii(const std::string& text);
// Decodes Shift-JIS to UTF-32 code points.
std::u32string ToUtf32(const std::string& sjis);
// Upper-cases ASCII letters, leaving both bytes of double-byte characters alone.
std::string Upper(const std::string& sjis);
// Copies src into dst[size] without overflow and without cutting a two-byte
// character in half; returns false when the text was cut.
bool CopyBounded(char* dst, size_t size, const char* src);

}  // namespace platform::sjis
