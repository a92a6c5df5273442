// Fixture of the motion-effect suites: an engine on a small 5-6-5 screen,
// objects filled in code, the effects' phases at their start values.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/shell_state.h"
#include "engine/effects/effects.h"
#include "engine/effects/motion.h"
#include "tests/support/draw_fixture.h"

namespace motiontest {

constexpr uint32_t kBackground = 0x0841;

class MotionTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        oxDraw::MOTION = oxDraw::MotionState{0.0f, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        ox::SHELL.frame.delta = 0.0f;
        oxDraw::FillRect(0, 0, width, height, kBackground);
    }

    // A w x h object whose pixel (x, y) is pixel(x, y) (raw 5-6-5).
    int MakeObject(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
        const int n = oxDraw::CreateObject(w, h, 0);
        EXPECT_GE(n, 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) platform::WriteRaw(Object(n), x, y, pixel(x, y));
        return n;
    }
    // Every pixel distinct, none black: 0x8000 | y * w + x.
    int Numbered(int w, int h) {
        return MakeObject(w, h, [w](int x, int y) { return 0x8000u | static_cast<uint32_t>(y * w + x); });
    }
    static uint32_t Numbered(int w, int x, int y) { return 0x8000u | static_cast<uint32_t>(y * w + x); }

    static uint32_t Px(int x, int y) { return At(Back(), x, y); }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> v;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) v.push_back(At(Back(), x, y));
        return v;
    }
    void Clear() { oxDraw::FillRect(0, 0, width, height, kBackground); }
    // Counts pixels that are not what want(x, y) gives, reporting the first few.
    template <class Want>
    int Mismatches(Want&& want) {
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t w = want(x, y);
                if (Px(x, y) != w && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") " << Px(x, y) << " want " << w;
            }
        return wrong;
    }
    // Counts pixels that differ between two pictures, reporting the first few.
    int Differences(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) const {
        int wrong = 0;
        for (size_t i = 0; i < got.size() && i < want.size(); ++i)
            if (got[i] != want[i] && wrong++ < 3)
                ADD_FAILURE() << "pixel (" << i % width << "," << i / width << ") " << got[i] << " want " << want[i];
        return wrong;
    }
};

}  // namespace motiontest
