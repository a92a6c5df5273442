// Code page 932 both ways, as the desktop's converter gives it (the page's C
// library has only a Shift-JIS that lacks the extended characters and takes
// 0x5C for the yen sign). The table is made by tools/make_cp932_table.
#pragma once
#include <cstdint>

namespace platform::web::cp932 {

constexpr int kLeads = 60;                 // 0x81-0x9F and 0xE0-0xFC
constexpr int kTrailFirst = 0x40, kTrailLast = 0xFC;
constexpr int kTrails = kTrailLast - kTrailFirst + 1;
constexpr uint16_t kNone = 0xFFFF;         // no character here

// Code points of single bytes (kNone for lead bytes and unmapped bytes).
extern const uint16_t kSingle[256];
// Code points of lead/trail pairs, by lead index and trail - kTrailFirst.
extern const uint16_t kDouble[kLeads][kTrails];
// Code point to bytes (one byte below 0x100, else lead << 8 | trail), sorted by code point.
struct Reverse {
    uint16_t codePoint, code;
};
extern const Reverse kReverse[];
extern const int kReverseCount;

}  // namespace platform::web::cp932
