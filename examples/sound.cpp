// sound: a sound effect and a song. Space plays the tone, Left/Right pan it,
// Up/Down change its volume, M starts or stops the music. Volume and pan are
// in whole dB (0 is full volume, centre pan).
//
// "ex_tone.wav" and "ex_song.mid" beside the program are made at build time
// by tools/make_example_media.py.
#include "ox.h"

using ox::SHELL;

OX_GAME_TITLE("ox sound")
OX_GAME_HELP(
    "sound: a sound effect and a song.\n"
    "Keys: Space plays the tone, Left/Right pan it, Up/Down change its volume, M starts or\n"
    "stops the music;\n"
    "F12 saves a screenshot, Alt+Enter or F11 switches to full screen, Esc quits.")

namespace {

struct Scene {
    int tone;     // sound object number, -1 when it could not be loaded
    int volume;   // dB, 0 .. -40
    int pan;      // dB, -30 (left) .. 30 (right)
    int playing;  // the song is on
};
Scene SCENE{-1, 0, 0, 0};

// KeyState moves a key's record on (0 up, 1 just pressed, 3 held, 2 just
// released); the records live here, one per key 0-255, between frames.
int keyRecords[256];
bool Pressed(int key) {
    oxInput::KeyState(key, &keyRecords[key & 255]);
    return keyRecords[key & 255] == 1;
}

}  // namespace

void GameInit() {
    oxDraw::Screen(800, 600, 1);
    // Two mix buffers: a second press plays over the first instead of cutting it.
    SCENE.tone = oxSound::LoadObject("ex_tone.wav", 2);
    SHELL.frame.scene = 1;
}

void GameFrame() {
    if (Pressed(VK_SPACE)) oxSound::Play(SCENE.tone, -1);
    if (Pressed(VK_LEFT) && SCENE.pan > -30) SCENE.pan -= 5;
    if (Pressed(VK_RIGHT) && SCENE.pan < 30) SCENE.pan += 5;
    if (Pressed(VK_UP) && SCENE.volume < 0) SCENE.volume += 5;
    if (Pressed(VK_DOWN) && SCENE.volume > -40) SCENE.volume -= 5;
    oxSound::SetVolume(SCENE.tone, SCENE.volume, -1);  // -1: every mix buffer
    oxSound::SetPan(SCENE.tone, SCENE.pan, -1);
    if (Pressed('M')) {
        if (SCENE.playing) oxMidi::Stop();
        else oxMidi::Play("ex_song.mid", 1);  // 1: repeat at the end
        SCENE.playing = !SCENE.playing;
    }

    oxDraw::FillRect(0, 0, 800, 600, 0x0810);
    oxText::Print(20, 20, "Space: tone   Left/Right: pan   Up/Down: volume   M: music   Esc: quit");
    oxText::Printf(20, 60, "volume %d dB   pan %d dB   music %s", SCENE.volume, SCENE.pan,
                   SCENE.playing ? "on" : "off");
    // The pan as a bar: centre at x = 400.
    oxDraw::Rectangle(100, 120, 700, 140, 0x303030, 0x808080, 1);
    oxDraw::Rectangle(400 + SCENE.pan * 10 - 4, 116, 400 + SCENE.pan * 10 + 4, 144, 0x00C0FF, 0xFFFFFF, 1);
    oxDraw::Flip();
}

void AppActivate(int) {}
