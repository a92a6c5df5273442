// A long run of a scene that uses every module at once, through the real main
// loop on the headless backend with the clock moved by 16 ms a frame: picture
// objects made, swapped, grabbed and freed; every family of pixel effect;
// plain, boxed, laid-out, revealed and smoothed text; shapes; sounds played,
// looped, echoed and reloaded; a stream; a repeating song; a joystick moved,
// plugged and unplugged; opening and closing fades; wipes. The resident size
// is sampled every 10 s of game time; after the warm-up it must not grow by
// more than 1 MiB. Run under the leak checker (tests/soak.sh) it also shows that
// nothing is lost.
//
// OX_SOAK_SECONDS sets the game time (10 s by default); the warm-up is the
// first minute, or the first half of a shorter run.
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/effects/effects.h"
#include "engine/input/joystick.h"
#include "engine/music/midi.h"
#include "engine/music/midi_internal.h"
#include "engine/shapes/capture.h"
#include "engine/shapes/shapes.h"
#include "engine/sound/sound.h"
#include "engine/system/system.h"
#include "engine/text/text.h"
#include "engine/text/text_state.h"
#include "platform/audio.h"
#include "platform/dc.h"
#include "platform/headless.h"
#include "platform/joystick.h"
#include "platform/platform.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/midi_file.h"

// Under the address sanitizer freed blocks wait in a quarantine of up to
// 256 MiB before they are reused, which would read as growth of the resident
// size: this suite frees them at once, as the plain allocator does.
#if defined(__SANITIZE_ADDRESS__)
#define OX_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OX_SOAK_ASAN 1
#endif
#endif
#ifdef OX_SOAK_ASAN
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"; }
#endif

namespace {

using ox::SHELL;
namespace hl = platform::headless;
namespace pj = platform::joystick;

constexpr uint32_t kStepMs = 16;            // game time per frame
constexpr int kOutputRate = 44100;          // the headless output's rate
constexpr int kW = 640, kH = 480;           // the screen
constexpr uint32_t kSampleMs = 10000;       // resident size sampled this often (game time)
constexpr long kFlatBytes = 1 << 20;        // allowed spread after the warm-up

uint32_t SoakSeconds() {
    const char* env = std::getenv("OX_SOAK_SECONDS");
    const int s = env ? std::atoi(env) : 0;
    return s > 0 ? uint32_t(s) : 10;
}

long ResidentBytes() {
#ifdef __EMSCRIPTEN__
    // A wasm program has no resident set of its own (/proc is the host's):
    // the heap it holds is what a leak grows.
    return static_cast<long>(mallinfo().uordblks);
#endif
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

struct Sample {
    uint32_t gameMs;
    double wallSeconds;
    long resident;  // bytes
};

// The scene's own state between frames.
struct Soak {
    int sprite = 0, backdrop = 0, texture = 0, scratch = 0, grabbed = 0;  // picture objects
    int tone = -1, blip = -1, stream = -1;                                  // sound objects
    int frame = 0;
    int wipeDirection = 0;
    uint32_t joyButtons = 0;
    int refused = 0;  // effect calls that said they could not run
};
Soak SOAK;

// Shift-JIS text with two-byte characters (日本語のテキスト).
const char kJapanese[] = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67";

void LoadPictures() {
    SOAK.sprite = oxDraw::LoadObject("soak\\sprite.bmp", 0);
    SOAK.backdrop = oxDraw::LoadObject("soak\\back.bmp", 0);
    SOAK.texture = oxDraw::LoadObject("soak\\texture.bmp", 0);
    SOAK.scratch = oxDraw::CreateObject(96, 96, 0);
    SOAK.grabbed = oxDraw::CreateObject(128, 96, 0);
}

void LoadSounds() {
    SOAK.tone = oxSound::LoadObject("soak\\tone.wav", 3);
    SOAK.blip = oxSound::LoadPack("BLIP.WAV", 2);
    SOAK.stream = oxSound::LoadStream("LONG.WAV", 44100);
}

void Init() {
    oxDraw::Screen(kW, kH, 1);
    SHELL.frame.scene = 1;
    LoadPictures();
    oxDraw::SetFade("soak\\fade.bmp");
    // The pack the stream and the blip come from, made by the engine itself.
    oxSound::Convert("soak.pak", "soak\\pack", 1);
    oxSound::SetPack("soak.pak");
    LoadSounds();
    oxSound::PlayLoop(SOAK.stream, -1);
    oxMidi::Init();
    oxMidi::Play("soak\\song.mid", 1);
    oxDraw::MakeTunnel(64, 64, 160, 120, -1, -1, -1, 1, 0, 0);
    pj::headless::Plug(0, true);
    oxJoystick::Init();
}

// An effect's result: 1 when it ran (or had nothing left to draw).
void Done(int result) { SOAK.refused += result != 1; }

void Effects(int n) {
    const int s = SOAK.sprite, t = SOAK.texture;
    const int x = 20 + n % 300, y = 40 + (n * 3) % 200;
    // Translucency.
    Done(oxDraw::DrawHalf(x, y, s, 0, 0, 64, 64));
    Done(oxDraw::DrawAlpha(x + 70, y, float(n % 100) / 100.0f, s, 0, 0, 64, 64));
    Done(oxDraw::DrawAlphaRGB(x + 140, y, 0.2f, 0.5f, 0.8f, s, 0, 0, 64, 64));
    Done(oxDraw::DrawBlend(x, y + 70, n % 32, s, 0, 0, 64, 64));
    Done(oxDraw::DrawBlendRGB(x + 70, y + 70, 3, 17, 30, s, 0, 0, 64, 64));
    Done(oxDraw::BlendRect(400, 10, 460, 60, 0x3300FF));
    // Gradients, additive drawing, colour filters, mirroring, colour transforms.
    Done(oxDraw::DrawAlphaGradient(x, y + 140, 0.2f, 0.4f, 0.6f, n & 1, uint16_t(n % 40), 1 + n % 4, s, 0, 0, 64, 64));
    Done(oxDraw::DrawBlendGradient(x + 70, y + 140, 4, 8, 12, n & 1, uint16_t(n % 40), 2, s, 0, 0, 64, 64));
    Done(oxDraw::DrawAdd(x + 140, y + 70, s, 0, 0, 64, 64));
    Done(oxDraw::DrawAddAlpha(x + 140, y + 140, float(n % 10) / 10.0f, s, 0, 0, 64, 64));
    Done(oxDraw::DrawSubtract(x + 210, y, s, 0, 0, 64, 64));
    Done(oxDraw::DrawChannels(x + 210, y + 70, n & 1, n & 2, n & 4, s, 0, 0, 64, 64));
    Done(oxDraw::DrawShade(x + 210, y + 140, 0.5f, s, 0, 0, 64, 64));
    Done(oxDraw::DrawSmooth(x + 280, y, s, 0, 0, 64, 64));
    Done(oxDraw::DrawMirror(x + 280, y + 70, n % 5, s, 0, 0, 64, 64));
    Done(oxDraw::DrawShadeRGB(x + 280, y + 140, 0.3f, 0.6f, 0.9f, s, 0, 0, 64, 64));
    Done(oxDraw::DrawBright(x + 350, y, n % 32, s, 0, 0, 64, 64));
    Done(oxDraw::DrawBrightRGB(x + 350, y + 70, 5, 15, 25, s, 0, 0, 64, 64));
    Done(oxDraw::DrawGrey(x + 350, y + 140, s, 0, 0, 64, 64));
    Done(oxDraw::DrawBlur(x, y + 210, 1 + n % 9, s, 0, 0, 64, 64));
    // Stretching, waves and rows.
    oxDraw::PutStretch(300, 300, s, 0, 0, 64, 64, 40 + n % 80, 30 + n % 50);
    oxDraw::CopyStretch(500, 300, t, 0, 0, 64, 64, 100, 60);
    oxDraw::PutWave(10, 300, 6, 40, 2.0f, s, 0, 0, 64, 64, n & 1);
    oxDraw::PutWaveScroll(100, 300, 4, 30, 1.5f, 3.0f, t, 0, 0, 64, 64);
    oxDraw::PutWaveBand(400, 440, 5, 20, 1.0f, 2.0f, SOAK.backdrop, 0, 400, 640, 440);
    oxDraw::CopyRoll(200, 200, n % 4, 2.0f, t, 0, 0, 64, 64);
    oxDraw::PutRowMosaic(280, 10, 1 + n % 8, s, 0, 0, 64, 64);
    oxDraw::PutRowSkip(350, 80, n % 4, s, 0, 0, 64, 64);
    oxDraw::PutJitter(420, 80, 1 + n % 5, s, 0, 0, 64, 64);
    if (n % 20 == 0) oxDraw::PutTiles(1.0f, 0.5f, t, 0, 0, 64, 64);
    // Rotation, zoom, floor and tunnel.
    Done(oxDraw::DrawRotate(500, 100, 560, 160, n % 360, s, 0, 0, 64, 64));
    Done(oxDraw::DrawRotateTile(560, 100, 620, 160, (n * 7) % 360, t, 0, 0, 64, 64));
    Done(oxDraw::DrawRotateZoom(500, 170, 560, 230, n % 360, 0.5f + float(n % 30) / 20.0f, s, 0, 0, 64, 64));
    Done(oxDraw::DrawRotateZoomTile(560, 170, 620, 230, (n * 3) % 360, 1.5f, t, 0, 0, 64, 64));
    Done(oxDraw::DrawRotateFloor(0, 360, 160, 420, n % 360, 0.2f, 0.02f, 0.2f, 0.02f, 1.0f, 0.8f, 0.6f, t, 0, 0, 64, 64));
    Done(oxDraw::DrawTunnel(160, 360, n, n * 2, t));
    // Glow, ripple, edges, displacement.
    Done(oxDraw::DrawGlow(330, 200, 1, 2, 3, 255, n & 1, s, 0, 0, 32, 32));
    Done(oxDraw::DrawRipple(380, 200, 4, 7, n, 1.0f, 0.1f, s, 0, 0, 48, 48));
    Done(oxDraw::DrawStretchEdge(440, 240, n % 4, 10, s, 0, 0, 48, 40));
    Done(oxDraw::DrawDisplace(250, 250, 3.0f, s, 0, 0, 48, 48));
    // Filters on the back buffer.
    Done(oxDraw::BlurFilter(10, 10, 60, 40));
    Done(oxDraw::BlurFilterRGB(1, 2, 3, 80, 10, 60, 40));
    Done(oxDraw::FireFilter(150, 10, 60, 40));
    Done(oxDraw::FireFilterRGB(2, 1, 0, 220, 10, 60, 40));
    Done(oxDraw::Noise(3, 10, 60, 60, 30));
    Done(oxDraw::NoiseRGB(1, 2, 3, 2, 80, 60, 60, 30));
    Done(oxDraw::CircleMosaic(200, 100, 30, 2 + n % 6));
    oxDraw::Magnify2(300, 120, 40, 30, n & 1);
    oxDraw::Magnify4(360, 120, 20, 15, 0);
    oxDraw::Invert(10, 440, 90, 470);
}

void Text(int n) {
    char line[64];
    std::snprintf(line, sizeof line, "frame %d  %s", n, kJapanese);
    oxText::SetFont(n % 2, 12 + n % 16, (n % 40) * 9, n % 3, n & 1, (n >> 1) & 1);
    oxText::SetColor(0xFFFFFF, 0x402000, n & 1);
    oxText::Draw(10, 100, line);
    oxText::DrawBox(10, 120, 200, 200, "Words wrapped in a box, and then some more of them.", n % 3);
    oxText::ReleaseFont();
    if (n % 3 == 0) {
        oxText::SetFont(1, 16, 0, 0, 0, 0);
        oxText::SetColor(0x00FFFF, 0x000040, 1);
        oxText::DrawLayout(220, 120, 420, 200, line, 2 | oxText::kShadow);
        oxText::ReleaseFont();
    }
    if (n % 60 == 1) {
        oxText::SetFont(0, 14, 0, 0, 0, 0);
        oxText::PrepareLayout(10, 210, 300, 260, kJapanese, 0);
        oxText::ReleaseFont();
    }
    oxText::Reveal(0.05f);
    if (n % 4 == 2) {
        oxText::SetSmoothFont(n % 2, 12 + n % 8);
        oxText::SetColor(0xFFFFFF, 0x000000, 1);
        oxText::DrawSmooth(300, 400, 630, 470, line, n % 2 ? 0x200 : 0x400);
        oxText::ReleaseSmoothFont();
    }
    oxText::Printf(500, 460, "%d", n);
    oxText::ShowFps();
}

void Shapes(int n) {
    const platform::Point poly[5] = {{400, 300}, {460, 280}, {470, 340}, {430, 370}, {390, 350}};
    const platform::Point curve[4] = {{10, 200}, {60 + n % 50, 150}, {120, 250}, {180, 200}};
    oxDraw::Line(0, 0, n % kW, kH - 1, 0x00FF00, 1 + n % 3);
    oxDraw::Rectangle(600, 10, 630, 40, 0x0000FF, 0xFFFFFF, 1 + n % 2);
    oxDraw::Polygon(poly, 5, 0xFF8000, 0x202020, 1, n & 1);
    oxDraw::Bezier(curve, 4, 0xFF00FF, 2);
    oxDraw::WritePixel(n % kW, 5, 0xFFFFFF);
    int r, g, b;
    oxDraw::ReadPixel(n % kW, 5, &r, &g, &b);
    if (n % 10 == 0) oxDraw::GrabScreen(SOAK.grabbed, 0, 0, 128, 96);
    oxDraw::Put(520, 380, SOAK.grabbed, 0, 0, 128, 96);
    if (n % 1250 == 7) oxDraw::SaveScreen("soak\\shot.bmp", kW, kH);
}

void Sounds(int n) {
    if (n % 15 == 0) oxSound::Play(SOAK.tone, -1);
    if (n % 40 == 5) oxSound::Play(SOAK.blip, -2);  // an echo start
    if (n % 200 == 50) oxSound::PlayLoop(SOAK.tone, 2);
    if (n % 200 == 150) oxSound::Stop(SOAK.tone, 2);
    if (n % 90 == 30) oxSound::Pause(SOAK.stream, -1);
    if (n % 90 == 60) oxSound::Pause(SOAK.stream, -1);
    oxSound::SetPan(SOAK.tone, (n % 61) - 30, -1);
    oxSound::SetVolume(SOAK.tone, -(n % 20), -1);
    oxSound::AddFrequency(SOAK.tone, n % 2 ? 1 : -1, -1);
    oxSound::EchoPan(SOAK.blip, 80, 4, 3, 2);
    oxSound::Streaming();
    // The objects are freed and loaded again now and then, the stream rewound.
    if (n % 500 == 499) {
        oxSound::ReleaseObject(SOAK.tone);
        oxSound::ReleaseObject(SOAK.blip);
        oxSound::ReleaseObject(SOAK.stream);
        LoadSounds();
        oxSound::PlayLoop(SOAK.stream, -1);
    }
    if (n % 700 == 350) oxSound::ResetStream(SOAK.stream);
    // Songs: a second one over the first, then the first again.
    if (n % 1500 == 750) oxMidi::Play("soak\\song2.mid", 1);
    if (n % 1500 == 1499) oxMidi::Play("soak\\song.mid", 1);
}

void Joystick(int n) {
    pj::headless::SetAxes(0, uint32_t(32767 + 32767 * ((n / 30) % 3 - 1)), uint32_t((n * 437) % 65536));
    if (n % 25 == 0) SOAK.joyButtons ^= 1u << (n / 25 % 6);
    pj::headless::SetButtons(0, SOAK.joyButtons);
    if (n % 800 == 400) pj::headless::Plug(0, false);
    if (n % 800 == 600) pj::headless::Plug(0, true);
    int dx, dy, ax, ay;
    oxJoystick::Direction(0, &dx, &dy);
    oxJoystick::Direction8(0);
    oxJoystick::ButtonState(0, 1 + n % 4);
    oxJoystick::ButtonHold(0, 1 + n % 4);
    oxJoystick::Analog(0, &ax, &ay);
    if (n % 1000 == 0) oxJoystick::Calibrate();
}

void Frame() {
    const int n = SOAK.frame++;
    if (SHELL.frame.sceneChanged) oxDraw::FadeIn();
    // The picture objects are freed and made again, one swapped for another file.
    if (n % 600 == 599) {
        for (int o : {SOAK.sprite, SOAK.backdrop, SOAK.texture, SOAK.scratch, SOAK.grabbed}) oxDraw::ReleaseObject(o);
        LoadPictures();
    }
    if (n % 300 == 150) oxDraw::SwapObject(n % 600 < 300 ? "soak\\sprite2.bmp" : "soak\\sprite.bmp", SOAK.sprite, 0);
    oxDraw::Copy(0, 0, SOAK.backdrop, 0, 0, kW, kH);
    oxDraw::CopyTo(SOAK.scratch, 0, 0, SOAK.texture, 0, 0, 64, 64);
    oxDraw::PutTo(SOAK.scratch, 16, 16, SOAK.sprite, 0, 0, 64, 64);
    oxDraw::Put(100 + n % 400, 200, SOAK.scratch, 0, 0, 96, 96);
    oxDraw::FillRect(0, 470, kW, kH, 0x1234);
    // A wipe opens or closes now and then; a finished closing one is opened again.
    if (n % 180 == 0) {
        oxDraw::StartWipe(SOAK.wipeDirection, 1 + n / 180 % 9, 600.0f, 16);
        SOAK.wipeDirection ^= 1;
    }
    oxDraw::StepWipe();
    Effects(n);
    Text(n);
    Shapes(n);
    Sounds(n);
    Joystick(n);
    // Every 25 s a closing fade, after which the main loop starts the scene anew.
    if (n % 1560 == 1559) {
        SHELL.frame.nextScene = 1;
        oxDraw::FadeOut();
    }
    oxDraw::Flip();
}

void WriteMaterial(const std::string& dir) {
    using drawtest::Bmp24;
    using drawtest::WriteBytes;
    WriteBytes(dir + "sprite.bmp", Bmp24(64, 64, [](int x, int y) {
                   const int dx = x - 32, dy = y - 32;
                   return dx * dx + dy * dy < 900 ? drawtest::Pattern(x, y) : 0u;  // black is the key
               }));
    WriteBytes(dir + "sprite2.bmp", Bmp24(64, 64, [](int x, int y) { return (x ^ y) & 8 ? 0xFF8040u : 0u; }));
    WriteBytes(dir + "back.bmp", Bmp24(kW, kH, [](int x, int y) { return uint32_t(x / 3) << 16 | uint32_t(y / 2); }));
    WriteBytes(dir + "texture.bmp", Bmp24(64, 64, drawtest::Pattern));
    WriteBytes(dir + "fade.bmp",
               Bmp24(640, 48, [](int x, int) { return 0x00111111u * uint32_t(1 + x / 64) & 0xFFFFFF; }));
    soundtest::WriteAll(dir + "tone.wav", soundtest::WaveImage(2, 22050, 16, soundtest::Noise16(2 * 4000, 1)));
    std::filesystem::create_directories(dir + "pack");
    soundtest::WriteAll(dir + "pack/blip.wav", soundtest::WaveImage(1, 11025, 8, soundtest::Noise16(1500, 2)));
    soundtest::WriteAll(dir + "pack/long.wav", soundtest::WaveImage(1, 22050, 16, soundtest::Noise16(7 * 22050, 3)));
    ASSERT_TRUE(miditest::WriteFile(dir + "song.mid", miditest::MakeSong({{0, 480, 60}, {480, 480, 64}, {960, 960, 67}})));
    ASSERT_TRUE(miditest::WriteFile(dir + "song2.mid", miditest::MakeSong({{0, 240, 72}, {240, 240, 71}}, true)));
}

TEST(Soak, EveryModuleRunsLongWithFlatMemory) {
    oxtest::ResetHeadless();
    const std::string dir = oxtest::ProgramDir() + "/soak/";
    WriteMaterial(dir);
    if (HasFatalFailure()) return;
    oxtest::SetProgramDir(oxtest::ProgramDir());
    drawtest::ResetDrawState();
    SOAK = Soak{};

    const uint32_t gameMs = SoakSeconds() * 1000;
    const uint32_t warmUpMs = gameMs >= 120000 ? 60000 : gameMs / 2;
    const uint32_t sampleMs = gameMs >= 60000 ? kSampleMs : gameMs / 6;
    const auto wallStart = std::chrono::steady_clock::now();
    auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); };
    std::vector<Sample> samples{{0, 0.0, ResidentBytes()}};
    int boxes = 0;

    oxtest::gameInit = Init;
    oxtest::gameFrame = Frame;
    uint32_t played = 0;       // game ms run
    uint64_t mixed = 0;        // output frames mixed
    uint64_t presents = platform::PresentCount();
    hl::SetTime(1000);
    hl::SetPumpHook([&] {
        if (SHELL.quitting || platform::PresentCount() == presents) return;
        presents = platform::PresentCount();
        played += kStepMs;
        hl::AdvanceTime(kStepMs);
        // The output keeps pace with the clock, as a sound card would.
        const uint64_t due = uint64_t(played) * kOutputRate / 1000;
        platform::audio::HeadlessMix(int(due - mixed));
        mixed = due;
        if (!hl::Boxes().empty()) {
            boxes += int(hl::Boxes().size());
            for (const auto& b : hl::Boxes()) ADD_FAILURE() << "error box: " << b.textSjis;
            hl::ClearBoxes();
        }
        if (played / sampleMs != (played - kStepMs) / sampleMs || played >= gameMs) samples.push_back({played, wall(), ResidentBytes()});
        if (played >= gameMs || boxes > 5) oxSystem::Quit();
    });
    ASSERT_EQ(oxtest::RunWinMain(), 0);
    hl::SetPumpHook(nullptr);
    oxtest::gameInit = nullptr;
    oxtest::gameFrame = nullptr;
    pj::headless::Reset();

    std::printf("  game s   wall s   resident KiB\n");
    for (const Sample& s : samples) std::printf("  %6.0f %8.1f %14ld\n", s.gameMs / 1000.0, s.wallSeconds, s.resident / 1024);
    ASSERT_GE(played, gameMs) << "the run ended early";
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(SOAK.refused, 0) << "effects refused to run";
    // Everything the scene made was there to the end.
    EXPECT_GT(SOAK.sprite, 0);
    EXPECT_GT(SOAK.grabbed, 0);
    EXPECT_GE(SOAK.tone, 0);
    EXPECT_GE(SOAK.blip, 0);
    EXPECT_GE(SOAK.stream, 0);
    EXPECT_GT(oxDraw::DRAW.fadeObject, 0);
    EXPECT_EQ(oxMidi::IsOpen(), 1);
    EXPECT_GT(SOAK.frame, int(gameMs / kStepMs) * 9 / 10) << "frames were not run";
    // Growth is measured from the size at the end of the warm-up: the
    // allocator giving pages back to the system later is no fault.
    long base = 0, low = 0, high = 0;
    int after = 0;
    for (const Sample& s : samples) {
        if (s.gameMs < warmUpMs) continue;
        ASSERT_GT(s.resident, 0);
        if (!after) base = low = high = s.resident;
        low = std::min(low, s.resident);
        high = std::max(high, s.resident);
        ++after;
    }
    ASSERT_GE(after, 2) << "too few samples after the warm-up";
    std::printf("  after %u s: %d samples, growth %ld KiB, lowest %ld KiB below the start\n", warmUpMs / 1000, after,
                (high - base) / 1024, (base - low) / 1024);
    EXPECT_LE(high - base, kFlatBytes) << "the resident size grew after the warm-up";
}

}  // namespace
