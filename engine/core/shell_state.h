// The frame and input state that the shell writes and every engine module
// reads. It sits below both: the shell (app/) fills it, the engine only uses
// it, so the engine never reaches up into the shell. One instance, SHELL.
#pragma once
#include <cstdint>

namespace ox {

struct FrameState {
    float delta;              // seconds between the starts of the previous and this frame
    uint32_t lastFrameTime;   // ms, clock at the start of the current frame
    uint32_t frameStartTime;  // ms, clock just before the scene routine
    int scene;                // current scene, 0 none, 1 the game
    int previousScene;        // scene at the end of the previous frame
    int nextScene;            // scene after a closing transition
    int sceneChanged;         // 1 during the first frame of a new scene
    int blink;                // on 1000 ms, off 200 ms
    uint32_t nextBlinkToggle; // ms
    int mouseMoveX, mouseMoveY;  // px since the previous frame
    int prevMouseX, prevMouseY;  // px, position at the end of the previous frame
    int cursorShown;          // 1 when we last asked the cursor to be shown
};

struct InputState {
    int mouseX, mouseY;                  // client px (unsigned 16-bit values)
    int leftHeld, rightHeld;
    int leftClick, rightClick;           // one frame
    int leftDoubleClick, rightDoubleClick;  // one frame
    int leftLatch, rightLatch;           // until the application clears them
    int buttonState;                     // 1 left down, 2 right down, 0 none
    int lastButton;                      // 1 / 2, cleared by oxInput::WaitKeys
    int pressedKey;                      // code of the key held, 0 none
    int lastKey;                         // code of the last key pressed
    int scrollerKey;                     // key held while the scroller runs
    int shiftToggle;                     // flips on every Shift release
    int watchedKey, watchCount;
    int capture;                         // input-capture mode
    int captureKey, captureLeft;
    int altMode;                         // 0 swallow system keys, 2 only Alt
    int active;                          // application-active flag
    int clientLeft, clientTop;           // screen px of the client area
    int closeState;                      // 0 running, 1 user closed, 2 quit ran
};

struct ShellState {
    FrameState frame;
    InputState input;
    int windowOptions;        // bit 1 normal z-order, 2 run inactive, 4 hidden
    int fullscreen;           // full-screen flag
    int clientWidth, clientHeight;  // px
    int confineOption;        // cursor-confinement option
    int cursorConfined;       // the engine confined the cursor
    int messageBoxOpen;
    int quitting;
    int errorFlag;
    int imeEnabled;
    int hasWindow;
    int mutexHeld;
    char commandLine[256];
    char mutexName[256];
};

extern ShellState SHELL;

}  // namespace ox
