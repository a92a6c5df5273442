// Text in both built-in faces (標準明朝 and 標準ゴシック), Japanese and Latin,
// drawn on the back buffer by the native reference (tools/blocks_reference)
// and by the page (app/web/web_test_text.cpp) after the same frames, so that
// the page test compares the faces the page fetched with the desktop's.
#pragma once
#include <cstdint>
#include <vector>

#include "ox.h"

namespace ox_text_sample {

constexpr int kLeft = 0, kTop = 200, kWidth = 480, kHeight = 80;  // px, the region read back

// Draws the sample and returns the region's pixels, 0x00RRGGBB, row by row.
inline std::vector<uint32_t> DrawAndRead() {
    oxText::SetFont(0, 30, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x000000, 0);
    oxText::Draw(kLeft + 4, kTop + 4, "\x96\xBE\x92\xA9\x82\xCC\x95\xB6\x8E\x9A Mincho 123");  // 明朝の文字
    oxText::SetFont(1, -24, 0, 1, 0, 0);
    oxText::SetColor(0x00FFFF, 0x800000, 1);
    oxText::Draw(kLeft + 4, kTop + 44, "\x83\x53\x83\x56\x83\x62\x83\x4E\x91\xCC Gothic 456");  // ゴシック体
    oxText::ReleaseFont();
    std::vector<uint32_t> rgb(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int r = 0, g = 0, b = 0;
            oxDraw::ReadPixel(kLeft + x, kTop + y, &r, &g, &b);
            rgb[size_t(y) * kWidth + x] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return rgb;
}

}  // namespace ox_text_sample
