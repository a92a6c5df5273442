// The gallery's pictures: every scene runs through the real main loop on the
// headless backend with the clock moved 100 ms per frame, and its frames at
// three times must equal the PNGs under tests/gallery/ pixel for pixel.
//
// The keys are checked too: Left and Right change the scene (wrapping
// round), Space holds the picture still and lets it go again.
//
// A difference writes <scene>_<ms>.actual.png and <scene>_<ms>.diff.png (the
// changed pixels red over a dimmed reference) into the working folder and
// fails with the count of changed pixels. OX_WRITE_GALLERY=1 writes the
// references anew instead; look at every one before committing it.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/shell_state.h"
#include "engine/effects/filter_state.h"
#include "engine/effects/motion.h"
#include "examples/gallery/gallery.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

constexpr int kStepMs = 100;
constexpr int kTimesMs[3] = {600, 2300, 4500};

// The effects' phases as a fresh process has them, so every scene starts the
// same however many ran before it in this process.
const oxDraw::MotionState kMotionAtStart = oxDraw::MOTION;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, top row first
};

Picture FromFrame(const hl::Frame& f) {
    Picture p{f.width, f.height, std::vector<uint8_t>(static_cast<size_t>(f.width) * f.height * 3)};
    for (size_t i = 0; i < f.rgb.size(); ++i) {
        p.rgb[3 * i] = static_cast<uint8_t>(f.rgb[i] >> 16);
        p.rgb[3 * i + 1] = static_cast<uint8_t>(f.rgb[i] >> 8);
        p.rgb[3 * i + 2] = static_cast<uint8_t>(f.rgb[i]);
    }
    return p;
}

bool Load(const std::string& path, Picture* p) {
    int channels = 0;
    uint8_t* data = stbi_load(path.c_str(), &p->width, &p->height, &channels, 3);
    if (!data) return false;
    p->rgb.assign(data, data + static_cast<size_t>(p->width) * p->height * 3);
    stbi_image_free(data);
    return true;
}

bool Save(const std::string& path, const Picture& p) {
    return stbi_write_png(path.c_str(), p.width, p.height, 3, p.rgb.data(), p.width * 3) != 0;
}

// The changed pixels in red over the reference at a quarter brightness.
Picture Difference(const Picture& reference, const Picture& actual, int* changed) {
    Picture d = reference;
    *changed = 0;
    for (size_t i = 0; i < d.rgb.size(); i += 3) {
        const bool same = reference.rgb[i] == actual.rgb[i] && reference.rgb[i + 1] == actual.rgb[i + 1] &&
                          reference.rgb[i + 2] == actual.rgb[i + 2];
        *changed += !same;
        for (int c = 0; c < 3; ++c) d.rgb[i + c] = same ? reference.rgb[i + c] / 4 : (c == 0 ? 255 : 0);
    }
    return d;
}

void NoBoxes() {
    for (const auto& box : hl::Boxes()) ADD_FAILURE() << "box: " << box.textSjis;
}

void StartAt() {
    oxtest::ResetHeadless();
    oxtest::SetProgramDir(OX_BUILD_DIR);  // the gallery's pictures are there
    oxDraw::MOTION = kMotionAtStart;
    oxDraw::WIPE = oxDraw::WipeState{};
    oxDraw::FILTERS = oxDraw::FilterState{};
    hl::SetTime(1000);
}

// Runs the gallery from the start of scene `index` and keeps the frames
// presented at kTimesMs.
std::vector<Picture> RunScene(int index) {
    StartAt();
    std::vector<Picture> shots;
    bool shown = false;
    int frames = 0;
    uint64_t presents = platform::PresentCount();
    hl::SetPumpHook([&] {
        if (!shown) {
            gallery::Show(index);  // before the first frame: that frame is at t = 0
            shown = true;
        }
        if (ox::SHELL.quitting || platform::PresentCount() == presents) return;
        presents = platform::PresentCount();
        const int t = frames * kStepMs;  // the frame just presented
        ++frames;
        for (int want : kTimesMs)
            if (t == want) shots.push_back(FromFrame(hl::LastFrame()));
        if (t == kTimesMs[2]) hl::KeyDown(VK_ESCAPE);
        hl::AdvanceTime(kStepMs);
        if (frames > 200) ox::SHELL.quitting = 1;  // never hang a test run
    });
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    NoBoxes();
    EXPECT_EQ(gallery::Current(), index) << "the scene stayed put";
    return shots;
}

class GalleryPictures : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(GalleryPictures, FramesAtThreeTimesMatchTheReferences) {
    const int index = GetParam();
    const std::string name = gallery::SceneAt(index).name;
    const std::vector<Picture> shots = RunScene(index);
    ASSERT_EQ(shots.size(), 3u) << "a frame at each time";
    const bool rewrite = std::getenv("OX_WRITE_GALLERY") != nullptr;
    const std::string references = std::string(OX_SOURCE_DIR) + "/tests/gallery/";
    for (int i = 0; i < 3; ++i) {
        const std::string stem = name + "_" + std::to_string(kTimesMs[i]);
        const std::string referencePath = references + stem + ".png";
        if (rewrite) {
            std::filesystem::create_directories(references);
            EXPECT_TRUE(Save(referencePath, shots[i])) << referencePath;
            continue;
        }
        Picture reference;
        ASSERT_TRUE(Load(referencePath, &reference)) << "no reference " << referencePath
                                                     << " (OX_WRITE_GALLERY=1 writes it)";
        const std::string here = std::filesystem::current_path().string() + "/";
        if (reference.width != shots[i].width || reference.height != shots[i].height) {
            Save(here + stem + ".actual.png", shots[i]);
            ADD_FAILURE() << stem << ": " << shots[i].width << " x " << shots[i].height << ", the reference is "
                          << reference.width << " x " << reference.height;
            continue;
        }
        int changed = 0;
        const Picture diff = Difference(reference, shots[i], &changed);
        if (changed == 0) continue;
        Save(here + stem + ".actual.png", shots[i]);
        Save(here + stem + ".diff.png", diff);
        ADD_FAILURE() << stem << ": " << changed << " pixels changed; see " << here << stem << ".actual.png and "
                      << stem << ".diff.png";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GalleryPictures, ::testing::Range(0, gallery::SceneCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(gallery::SceneAt(info.param).name);
                         });

TEST(GalleryKeys, LeftAndRightChangeTheSceneAndSpacePauses) {
    StartAt();
    const int last = gallery::SceneCount() - 1;
    struct Step {
        int frame;  // presented frames before the key goes down (and up one frame later)
        int key;
        int sceneAfter;
        bool runningAfter;
    };
    const Step steps[] = {
        {2, VK_RIGHT, 1, true},      {4, VK_LEFT, 0, true},       {6, VK_LEFT, last, true},
        {8, VK_RIGHT, 0, true},      {10, VK_LEFT, last, true},   {12, VK_SPACE, last, false},
        {20, VK_SPACE, last, true},
    };
    int frames = 0, step = 0;
    uint64_t presents = platform::PresentCount();
    std::vector<hl::Frame> pictures;
    hl::SetPumpHook([&] {
        if (ox::SHELL.quitting || platform::PresentCount() == presents) return;
        presents = platform::PresentCount();
        ++frames;
        pictures.push_back(hl::LastFrame());
        for (const Step& s : steps) {
            if (frames == s.frame) hl::KeyDown(s.key);
            if (frames == s.frame + 1) hl::KeyUp(s.key);
            if (frames == s.frame + 2) {  // the frame with the key down has been drawn
                EXPECT_EQ(gallery::Current(), s.sceneAfter) << "after step " << step;
                EXPECT_EQ(gallery::Running(), s.runningAfter) << "after step " << step;
                ++step;
            }
        }
        if (frames == 26) hl::KeyDown(VK_ESCAPE);
        hl::AdvanceTime(kStepMs);
        if (frames > 200) ox::SHELL.quitting = 1;
    });
    EXPECT_EQ(oxtest::RunWinMain(), 0);
    NoBoxes();
    EXPECT_EQ(step, 7) << "every step was checked";
    ASSERT_GE(pictures.size(), 26u);
    // Paused from the frame after Space (frame 13) until the second Space.
    // Frames are numbered from 1; pictures[k - 1] is frame k.
    EXPECT_EQ(pictures[13].rgb, pictures[19].rgb) << "the picture holds still while paused";
    EXPECT_NE(pictures[19].rgb, pictures[24].rgb) << "and moves again after the second Space";
    EXPECT_NE(pictures[2].rgb, pictures[0].rgb) << "Right showed another scene";
}
