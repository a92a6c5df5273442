// A small game for the real-window test of the drawing module: a BMP picture,
// colour-keyed sprites, fills and a blend under an opening fade. It prints
// "ready" once the fade is over and the scene has been shown a while, and
// quits by itself after a few seconds (or on Esc, like every game).
#include <cstdio>

#include "app/shell.h"
#include "engine/draw/draw.h"
#include "engine/system/system.h"
#include "platform/platform.h"

using ox::SHELL;

namespace {

struct SceneState {
    int picture;         // 800 x 600, left half red, right half blue
    int sprite;          // 64 x 48, black (transparent) with a white box 16,12-48,36
    uint32_t start;      // ms
    int framesAfterFade;
    int reported;
};
SceneState SCENE{};

constexpr uint32_t kRunMs = 8000;

}  // namespace

void GameInit() {
    oxDraw::Screen(800, 600, 1);
    oxDraw::SetFade("bmp\\ds_fade.bmp");
    SCENE.picture = oxDraw::LoadObject("bmp\\ds_scene.bmp", 2);
    SCENE.sprite = oxDraw::LoadObject("bmp\\ds_sprite.bmp", 2);
    if (oxSystem::GetError()) {
        std::fprintf(stderr, "draw_scene: set-up failed\n");
        oxSystem::Quit();
        return;
    }
    SCENE.start = platform::TimeMs();
    SHELL.frame.scene = 1;
    oxDraw::FadeIn();
}

void GameFrame() {
    oxDraw::Copy(0, 0, SCENE.picture, 0, 0, 800, 600);
    oxDraw::Put(100, 100, SCENE.sprite, 0, 0, 64, 48);
    oxDraw::Put(500, 300, SCENE.sprite, 0, 0, 64, 48);
    oxDraw::Put(-32, 400, SCENE.sprite, 0, 0, 64, 48);  // clipped at the left edge
    oxDraw::FillRect(300, 450, 500, 550, 0x07E0);       // green
    oxDraw::BlendRect(600, 50, 700, 150, 0xFFFF);       // white over blue
    bool fading = oxDraw::DRAW.transitionStep != 0;
    oxDraw::Flip();
    if (!fading && ++SCENE.framesAfterFade == 30 && !SCENE.reported) {
        SCENE.reported = 1;
        std::printf("ready\n");
        std::fflush(stdout);
    }
    if (platform::TimeMs() - SCENE.start > kRunMs) oxSystem::Quit();
}

void AppActivate(int) {}
