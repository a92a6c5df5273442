// Presenting on the sdl backend (dummy video driver): a surface that reuses
// the last presented one's memory and size with another pixel format or row
// pitch is shown as it is laid out, not through the old surface's layout.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/surface.h"
#include "tests/support/harness.h"

namespace {

const bool kSdlChosen = oxtest::UseSdlDummyBackend();

constexpr int kW = 8, kH = 4;

SDL_Window* TheWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// The window's picture as 0xRRGGBB, row by row.
std::vector<uint32_t> WindowPixels() {
    std::vector<uint32_t> out;
    SDL_Surface* s = SDL_GetWindowSurface(TheWindow());
    if (!s) return out;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint32 v = 0;
            std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                        s->format->BytesPerPixel);
            Uint8 r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            out.push_back(uint32_t{r} << 16 | uint32_t{g} << 8 | b);
        }
    SDL_UnlockSurface(s);
    return out;
}

// A surface over caller-owned memory.
platform::Surface Over(uint8_t* pixels, const platform::PixelFormat& format, int pitch) {
    platform::Surface s;
    s.width = kW;
    s.height = kH;
    s.pitch = pitch;
    s.format = format;
    s.pixels = pixels;
    return s;
}

void Put16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

TEST(PresentSdl, TheWrapperFollowsFormatAndPitch) {
    ASSERT_TRUE(kSdlChosen);
    ASSERT_TRUE(platform::Init());
    ASSERT_FALSE(platform::IsHeadless());
    ASSERT_TRUE(platform::CreateMainWindow("present", 0, 0, kW, kH, true, false));
    ASSERT_NE(TheWindow(), nullptr);
    const platform::Rect all{0, 0, kW, kH};
    alignas(16) static uint8_t memory[kW * 4 * kH];
    const std::vector<uint32_t> red(kW * kH, 0xFF0000), green(kW * kH, 0x00FF00);

    // 5-6-5 red, rows packed.
    for (int i = 0; i < kW * kH; ++i) Put16(memory + 2 * i, 0xF800);
    ASSERT_EQ(platform::PresentFrame(Over(memory, platform::Format565(), kW * 2), all), 0);
    EXPECT_EQ(WindowPixels(), red);

    // Same memory, size and format, rows twice as far apart: red pixels, blue
    // padding that must not show.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW * 2; ++x) Put16(memory + y * kW * 4 + 2 * x, x < kW ? 0xF800 : 0x001F);
    ASSERT_EQ(platform::PresentFrame(Over(memory, platform::Format565(), kW * 4), all), 0);
    EXPECT_EQ(WindowPixels(), red);

    // Same memory, size and pitch, 32-bit green.
    for (int i = 0; i < kW * kH; ++i) Put32(memory + 4 * i, 0x00FF00);
    ASSERT_EQ(platform::PresentFrame(Over(memory, platform::Format32(), kW * 4), all), 0);
    EXPECT_EQ(WindowPixels(), green);

    platform::DestroyMainWindow();
}

}  // namespace
