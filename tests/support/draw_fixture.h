// Shared pieces of the drawing suites: BMP files made in code, an engine
// fixture on a temporary program folder, and pixel helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "tests/support/harness.h"

namespace drawtest {

// A bottom-up 24-bit BMP whose pixel (x, y) is rgb(x, y) as 0x00RRGGBB.
inline std::vector<uint8_t> Bmp24(int w, int h, const std::function<uint32_t(int, int)>& rgb) {
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t imageSize = static_cast<uint32_t>(rowBytes * h), fileSize = 54 + imageSize;
    std::vector<uint8_t> b(fileSize, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, fileSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.data() + 54 + static_cast<size_t>(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            uint32_t c = rgb(x, y);
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return b;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A distinct, never-black colour for every pixel of a picture.
inline uint32_t Pattern(int x, int y) {
    return 0x00808080u | (static_cast<uint32_t>(x * 8 & 0x7F) << 16) | (static_cast<uint32_t>(y * 4 & 0x7F) << 8) |
           static_cast<uint32_t>((x + y) & 0x7F);
}

// 0x00RRGGBB truncated to 5-6-5.
inline uint32_t Raw565(uint32_t rgb) {
    return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
}

// Engine state of this module that outlives a screen set-up.
inline void ResetDrawState() {
    using oxDraw::DRAW;
    oxDraw::SetDefaultKey(0);
    oxDraw::SetDepth(16, 0, 0);
    DRAW.vsync = 1;
    DRAW.fadeObject = 0;
    DRAW.transitionStep = DRAW.transitionDir = 0;
    DRAW.scrollerMode = 0;
    DRAW.scrollerHeight = 0;
    DRAW.scrollPos = DRAW.backOffsetX = DRAW.backOffsetY = 0;
}

// An engine on a screen of the given size, with the program folder in a
// fresh temporary folder (dir) where tests put their pictures.
class DrawTest : public ::testing::Test {
protected:
    int width = 320, height = 240;
    std::string dir;

    void SetUp() override { Start(); }
    void TearDown() override {
        oxtest::StopEngine();
        platform::faults::ClearAll();
        unsetenv("OX_DEPTH");
    }
    void Start() {
        ResetDrawState();
        ASSERT_EQ(oxtest::StartEngine(width, height, 1), 1);
        dir = oxtest::TempDir();
        oxtest::SetProgramDir(dir);
        platform::headless::ClearBoxes();
    }
    // Writes a picture beside the program (name with '/' separators).
    void Picture(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& rgb = Pattern) {
        WriteBytes(dir + "/" + name, Bmp24(w, h, rgb));
    }
    static platform::Surface* Back() { return oxDraw::DRAW.back; }
    static platform::Surface* Object(int n) { return oxDraw::DRAW.objects[n].surface; }
    static uint32_t At(platform::Surface* s, int x, int y) { return platform::ReadRaw(s, x, y); }
    static std::string LastBox() {
        const auto& b = platform::headless::Boxes();
        return b.empty() ? std::string() : b.back().textSjis;
    }
};

}  // namespace drawtest
