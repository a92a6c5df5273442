// Faults met mid-run, through the real main loop on the headless backend: a
// game that draws a picture, plays a looping sound, streams a long one, reads
// a joystick and saves a value and a screenshot keeps running when the sound
// card, the surfaces or the joystick go away, a file turns unreadable or the
// disk fills. Each row injects its fault at one frame and says what the game
// must see afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_messages.h"
#include "engine/input/joystick.h"
#include "engine/shapes/capture.h"
#include "engine/shapes/capture_internal.h"
#include "engine/sound/sound.h"
#include "engine/system/system.h"
#include "ox.h"
#include "platform/audio.h"
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/joystick.h"
#include "platform/surface.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/draw_fixture.h"

namespace {

namespace audio = platform::audio;
namespace faults = platform::faults;
namespace hl = platform::headless;
namespace joy = platform::joystick::headless;
namespace fs = std::filesystem;
using soundtest::Bytes;

constexpr int kFrames = 10;
constexpr int kFaultFrame = 4;    // the fault comes before this frame's work
constexpr int kRecoverFrame = 7;  // what the game does about it, where it can
constexpr int kMixFrames = 22050; // half a second of output a frame: the stream refills often

// What one frame of the game saw.
struct Seen {
    int peak;        // loudest output sample of the frame's mix
    uint32_t pixel;  // presented pixel inside the picture
    int button;      // edge state of joystick 0's button 1
    int x;           // joystick 0's raw X
    int value;       // the value file as it loads after the frame's saves
    size_t boxes;    // error boxes so far
    bool lost;       // the back buffer or the picture's surface reports itself lost
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Peak(const std::vector<int16_t>& s) {
    int m = 0;
    for (int16_t v : s) m = std::max(m, std::abs(int(v)));
    return m;
}

struct Row;

// The game: set up in GameInit, the same work every frame.
struct Game {
    std::string dir;
    int picture = 0, loop = -1, stream = -1;
    int reloaded = -1;  // a second load of the picture while the fault lasts
    std::vector<Seen> seen;
    const Row* row = nullptr;

    void Init() {
        ox::SHELL.frame.scene = 1;
        oxtest::SetProgramDir(dir);
        joy::Plug(0, true);
        joy::SetAxes(0, 50000, 32767);
        joy::SetButtons(0, 1);
        ASSERT_EQ(oxDraw::Screen(320, 240, 1), 1);
        picture = oxDraw::LoadObject("pic.bmp", 1);
        ASSERT_NE(picture, 0);
        loop = oxSound::LoadObject("beep.wav", 1);
        ASSERT_GE(loop, 0);
        oxSound::PlayLoop(loop, -1);
        ASSERT_EQ(oxSound::Convert("long.pak", "long", 1), 1);
        oxSound::SetPack("long.pak");
        stream = oxSound::LoadStream("LONG.WAV", 0);
        ASSERT_GE(stream, 0);
        oxSound::SetVolume(stream, -100, -1);  // the loop's sound is the one measured
        oxSound::PlayLoop(stream, -1);
        oxSystem::SaveValue("score.dat", 100);
        oxDraw::Put(0, 0, picture, 0, 0, 16, 16);
        ASSERT_EQ(oxDraw::SaveScreen("shot.bmp", 32, 32), 1);
    }

    void Frame();
};

struct Row {
    const char* fault;
    std::function<void()> inject;
    std::function<void(Game&)> recover;  // at kRecoverFrame; may be empty
    // Checks on the frames and the folder after the run.
    std::function<void(const std::vector<Seen>&, const std::string& dir)> check;  // seen[0] is fault-free
};

void Game::Frame() {
    const int n = int(seen.size()) + 1;
    if (n == kFaultFrame) row->inject();
    if (n == kRecoverFrame && row->recover) row->recover(*this);
    oxDraw::FillRect(0, 0, 320, 240, 0);
    oxDraw::Put(0, 0, picture, 0, 0, 16, 16);
    oxSound::Streaming();
    const int peak = Peak(audio::HeadlessMix(kMixFrames));
    const int button = oxJoystick::ButtonState(0, 1);
    int x = 0, y = 0;
    oxJoystick::GetPos(0, &x, &y);
    if (n == kFaultFrame + 1) {  // a load and saves while the fault lasts
        reloaded = oxDraw::LoadObject("pic.bmp", 1);
        oxSystem::SaveValue("score.dat", 200);
        oxDraw::SaveScreen("shot.bmp", 32, 16);
    }
    if (n == kRecoverFrame + 1) oxSystem::SaveValue("score.dat", 300);
    oxDraw::Flip();
    const hl::Frame& f = hl::LastFrame();
    const uint32_t pixel = f.rgb.empty() ? 0 : f.rgb[size_t(5) * f.width + 5];
    seen.push_back({peak, pixel, button, x, oxSystem::LoadValue("score.dat"), hl::Boxes().size(),
                    platform::IsLost(oxDraw::DRAW.back) || platform::IsLost(oxDraw::DRAW.objects[picture].surface)});
    if (n == kFrames) oxSystem::Quit();
}

// Rows print as their fault's name.
void PrintTo(const Row& row, std::ostream* os) { *os << row.fault; }

class Faults : public ::testing::TestWithParam<Row> {};

TEST_P(Faults, TheGameRunsOnThroughTheFault) {
    const Row& row = GetParam();
    oxtest::ResetHeadless();
    faults::ClearAll();
    joy::Reset();
    drawtest::ResetDrawState();
    Game game;
    game.row = &row;
    game.dir = oxtest::TempDir();
    drawtest::WriteBytes(game.dir + "/pic.bmp", drawtest::Bmp24(16, 16, [](int, int) { return 0x00C08040u; }));
    soundtest::WriteAll(game.dir + "/beep.wav", soundtest::WaveImage(1, 22050, 16, soundtest::Noise16(2205)));
    fs::create_directories(game.dir + "/long");
    soundtest::WriteAll(game.dir + "/long/long.wav",
                        soundtest::WaveImage(1, 8000, 8, Bytes(6 * 8000, 0x90)));  // six seconds: streamed
    oxtest::gameInit = [&] { game.Init(); };
    oxtest::gameFrame = [&] { game.Frame(); };
    int pumps = 0;  // a loop that stopped running frames still ends
    hl::SetPumpHook([&] {
        if (++pumps == 1000) oxSystem::Quit();
    });

    ASSERT_EQ(oxtest::RunWinMain(), 0);
    faults::ClearAll();
    ASSERT_EQ(game.seen.size(), size_t(kFrames)) << row.fault;
    // Before the fault everything works.
    const uint32_t picture = game.seen[0].pixel;
    EXPECT_NE(picture, 0u);
    for (int i = 0; i + 1 < kFaultFrame; ++i) {
        EXPECT_GT(game.seen[i].peak, 1000) << row.fault << " frame " << i + 1;
        EXPECT_EQ(game.seen[i].pixel, picture) << row.fault << " frame " << i + 1;
        EXPECT_EQ(game.seen[i].x, 50000) << row.fault << " frame " << i + 1;
        EXPECT_EQ(game.seen[i].boxes, 0u) << row.fault << " frame " << i + 1;
    }
    row.check(game.seen, game.dir);
    const bool unreadable = std::string(row.fault) == "files unreadable";
    if (unreadable) EXPECT_EQ(game.reloaded, 0);
    else EXPECT_GT(game.reloaded, 0) << row.fault;
    // The save made during the fault: lost only when the disk was full, and
    // an unreadable file loads as 0.
    const int during = std::string(row.fault) == "disk full" ? 100 : unreadable ? 0 : 200;
    for (int i = kFaultFrame; i < kRecoverFrame - 1; ++i) EXPECT_EQ(game.seen[i].value, during) << row.fault << " frame " << i + 1;
    EXPECT_EQ(game.seen.back().value, 300) << row.fault;
    // The saves outside the fault go through whatever else happened.
    EXPECT_EQ(oxSystem::LoadValue("score.dat"), 300) << row.fault;
    // Never a temporary file left beside the saved ones.
    for (const auto& e : fs::directory_iterator(game.dir))
        EXPECT_NE(e.path().filename().string()[0], '.') << row.fault << ": " << e.path();
}

// Frames from `from` (1-based) on.
template <typename F>
void EachFrom(const std::vector<Seen>& seen, int from, const char* what, F f) {
    for (int i = from - 1; i < int(seen.size()); ++i) {
        SCOPED_TRACE(std::string(what) + " frame " + std::to_string(i + 1));
        f(seen[i]);
    }
}

const std::string kBmpFileHeader = "BM";
const std::string kCannotReadBmp = oxDraw::text::kCannotReadBmp;

INSTANTIATE_TEST_SUITE_P(
    MidRun, Faults,
    ::testing::Values(
        Row{"sound card lost",
            [] { audio::HeadlessLoseDevice(); },
            // The game gives the device up and makes it again: every sound comes back.
            [](Game& g) {
                oxSound::Release();
                oxSound::Restore();
                oxSound::PlayLoop(g.loop, -1);
                oxSound::PlayLoop(g.stream, -1);
            },
            [](const std::vector<Seen>& seen, const std::string&) {
                for (int i = kFaultFrame - 1; i < kRecoverFrame - 1; ++i) EXPECT_EQ(seen[i].peak, 0) << i + 1;
                EachFrom(seen, kRecoverFrame, "restored", [](const Seen& s) { EXPECT_GT(s.peak, 1000); });
                EachFrom(seen, 1, "", [&](const Seen& s) {
                    EXPECT_EQ(s.pixel, seen[0].pixel);
                    EXPECT_EQ(s.boxes, 0u);
                });
            }},
        Row{"surfaces lost",
            [] { platform::MarkAllLostForTest(); },
            nullptr,
            [](const std::vector<Seen>& seen, const std::string&) {
                // The blit that meets the loss restores all and reloads the
                // picture; from the next frame on it is drawn again.
                EachFrom(seen, kFaultFrame + 1, "restored", [&](const Seen& s) { EXPECT_EQ(s.pixel, seen[0].pixel); });
                EachFrom(seen, 1, "", [&](const Seen& s) {
                    EXPECT_GT(s.peak, 1000);
                    EXPECT_EQ(s.boxes, 0u);
                });
                EachFrom(seen, kFaultFrame + 1, "restored", [](const Seen& s) { EXPECT_FALSE(s.lost); });
            }},
        Row{"joystick unplugged",
            [] { joy::Plug(0, false); },
            [](Game&) { joy::Plug(0, true); },
            [](const std::vector<Seen>& seen, const std::string&) {
                EXPECT_EQ(seen[0].button, 1);
                EXPECT_EQ(seen[kFaultFrame - 2].button, 3);
                // Unreadable reads as zeros: no position, no button, no edge.
                for (int i = kFaultFrame - 1; i < kRecoverFrame - 1; ++i) {
                    EXPECT_EQ(seen[i].x, 0) << i + 1;
                    EXPECT_EQ(seen[i].button, 0) << i + 1;
                }
                // Plugged in again: centred, and the button held before the
                // loss is seen released once, then up.
                EXPECT_EQ(seen[kRecoverFrame - 1].button, 2);
                EachFrom(seen, kRecoverFrame, "replugged", [](const Seen& s) {
                    EXPECT_EQ(s.x, int(platform::joystick::kCentre));
                });
                EachFrom(seen, kRecoverFrame + 1, "replugged", [](const Seen& s) { EXPECT_EQ(s.button, 0); });
                EachFrom(seen, 1, "", [](const Seen& s) { EXPECT_EQ(s.boxes, 0u); });
            }},
        Row{"files unreadable",
            [] { faults::Set("file.read"); },
            [](Game&) { faults::Clear("file.read"); },
            [](const std::vector<Seen>& seen, const std::string&) {
                // The refill that cannot open the pack shows the error box
                // "Streaming : no pack file", the load of a picture "cannot
                // read the BMP file"; the game and its other sound go on.
                std::vector<std::string> texts;
                for (const hl::BoxRecord& b : hl::Boxes()) texts.push_back(b.textSjis);
                EXPECT_NE(std::find(texts.begin(), texts.end(), "oxSound::Streaming : " + soundtest::kNoPack), texts.end());
                EXPECT_NE(std::find(texts.begin(), texts.end(), "oxDraw::LoadObject : " + kCannotReadBmp), texts.end());
                EXPECT_GT(seen[kRecoverFrame - 2].boxes, 0u);
                EXPECT_EQ(seen.back().boxes, seen[kRecoverFrame - 2].boxes);  // none once readable again
                EachFrom(seen, 1, "", [&](const Seen& s) {
                    EXPECT_GT(s.peak, 1000);
                    EXPECT_EQ(s.pixel, seen[0].pixel);
                });
            }},
        Row{"disk full",
            [] { faults::Set("file.full"); },
            [](Game&) { faults::Clear("file.full"); },
            [](const std::vector<Seen>& seen, const std::string& dir) {
                // The saves during the fault are lost; the ones before stay whole.
                const std::string shot = ReadText(dir + "/shot.bmp");
                ASSERT_EQ(shot.size(), size_t(oxDraw::bmp::kHeaderBytes + 32 * 3 * 32));
                EXPECT_EQ(shot.substr(0, 2), kBmpFileHeader);
                EXPECT_EQ(uint8_t(shot[22]), 32);  // the height of the first screenshot
                EachFrom(seen, 1, "", [&](const Seen& s) {
                    EXPECT_GT(s.peak, 1000);
                    EXPECT_EQ(s.pixel, seen[0].pixel);
                    EXPECT_EQ(s.boxes, 0u);
                });
            }}),
    [](const ::testing::TestParamInfo<Row>& info) {
        std::string name;
        for (const char* c = info.param.fault; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

}  // namespace
