// hello: the smallest ox program worth looking at. A window with text, a
// marker that follows the mouse and changes colour on a click, and the
// frame rate. Esc quits (the engine does that for every game).
//
// A game supplies three functions: GameInit (once, at start), GameFrame
// (once per frame while the scene number is not 0) and AppActivate (when
// the window gains or loses the focus).
#include "ox.h"

using ox::SHELL;

OX_GAME_TITLE("ox hello")
OX_GAME_HELP(
    "hello: the smallest ox program worth looking at: text, a marker that follows the mouse\n"
    "and changes colour on a click, and the frame rate.\n"
    "Keys: the mouse moves the marker, a click changes its colour;\n"
    "F12 saves a screenshot, Alt+Enter or F11 switches to full screen, Esc quits.")

namespace {

int markerColor = 0x00FFFF;  // GDI colours are 0x00BBGGRR: this is yellow

}  // namespace

void GameInit() {
    // An 800 x 600 screen in a window; it also starts text, sound, music and joysticks.
    oxDraw::Screen(800, 600, 1);
    // Scene 1 makes the main loop call GameFrame every frame.
    SHELL.frame.scene = 1;
}

void GameFrame() {
    oxDraw::FillRect(0, 0, 800, 600, 0x1084);  // a raw 5-6-5 value: dark blue-grey

    // Text runs in passes: choose a font, choose colours, draw, end the pass.
    // Strings are Shift-JIS; plain ASCII is the same in both.
    oxText::SetFont(1, 32, 0, 1, 0, 0);         // Gothic, 32 px, bold
    oxText::SetColor(0xFFFFFF, 0x000000, 1);    // white, transparent background
    oxText::Draw(40, 40, "Hello, ox!");
    oxText::SetFont(1, 20, 0, 0, 0, 0);
    oxText::SetColor(0xC0FFFF, 0x000000, 1);    // each pass starts with the default colours
    oxText::Draw(40, 90, "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD"); /* こんにちは */
    oxText::Draw(40, 130, "Move the mouse, click to change the marker. Esc quits.");
    oxText::ReleaseFont();                      // always end a pass before other drawing

    // The input state is kept by the engine: the mouse in window pixels, one-frame click flags.
    const int mx = SHELL.input.mouseX, my = SHELL.input.mouseY;
    if (SHELL.input.leftClick) markerColor = markerColor == 0x00FFFF ? 0xFF8040 : 0x00FFFF;
    oxDraw::Rectangle(mx - 12, my - 12, mx + 12, my + 12, markerColor, 0x000000, 2);
    oxText::Printf(40, 560, "mouse %d, %d", mx, my);

    oxText::ShowFps();  // counts this frame and draws the rate at the top left
    oxDraw::Flip();     // presents the back buffer
}

void AppActivate(int) {}
