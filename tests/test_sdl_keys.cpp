// Every key of a full keyboard reaches the key state with its own
// virtual-key code, through the sdl backend on SDL's dummy video driver
// (its keymap is SDL's default US one).
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "tests/support/sdl_window.h"

namespace {

// Feeds single key events that name both the layout's key and its place on the board, then checks
// the virtual-key code that comes out. Press does a whole press and release and looks at the key
// state between and after the two halves, so the table tests start each row with the last key up.
// Push is used directly where one half matters by itself.
class SdlKeys : public oxtest::SdlWindowTest {
protected:
    static void Push(SDL_Keycode key, SDL_Scancode place, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Key and place are set separately because they can disagree: the German Z is SDLK_z at
        // the place SDL calls Y.
        e.key.keysym.sym = key;
        e.key.keysym.scancode = place;
        SDL_PushEvent(&e);
    }
    // Presses and releases the key; the code its messages carry (0 when
    // none came), and whether the key state followed.
    static int Press(SDL_Keycode key, SDL_Scancode place, bool* stateFollowed) {
        Push(key, place, true);
        auto down = Drain();
        // Two or more messages also count as 0, so a doubled key-down fails its row. F12 does send
        // one message, the screenshot request, so its expected 0 is that message's wParam.
        int vk = down.size() == 1 ? static_cast<int>(down[0].wParam) : 0;
        // With code 0 the key state is not asked, and held stays false.
        bool held = vk && platform::IsKeyDown(vk);
        Push(key, place, false);
        auto up = Drain();
        *stateFollowed = held && up.size() == 1 && static_cast<int>(up[0].wParam) == vk && !platform::IsKeyDown(vk);
        // This is the code of the press only; a release with another code shows up in
        // stateFollowed.
        return vk;
    }
};

// One row of the keyboard table. It holds no SDL key code, since the test asks SDL's keymap for
// it.
struct Key {
    SDL_Scancode place;
    int vk;
};

// The 105 keys of an ISO keyboard, row by row, with the codes a US layout
// gives. F11 (full screen) and F12 (screenshot) are the player's own keys
// and never reach the game: code 0.
const Key kKeyboard[] = {
    {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_F1, 112}, {SDL_SCANCODE_F2, 113}, {SDL_SCANCODE_F3, 114},
    {SDL_SCANCODE_F4, 115}, {SDL_SCANCODE_F5, 116}, {SDL_SCANCODE_F6, 117}, {SDL_SCANCODE_F7, 118},
    {SDL_SCANCODE_F8, 119}, {SDL_SCANCODE_F9, 120}, {SDL_SCANCODE_F10, 121}, {SDL_SCANCODE_F11, 0},
    {SDL_SCANCODE_F12, 0}, {SDL_SCANCODE_PRINTSCREEN, 44}, {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_4, '4'}, {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'},
    {SDL_SCANCODE_8, '8'}, {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'}, {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_E, 'E'},
    {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_T, 'T'}, {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_U, 'U'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'}, {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_CAPSLOCK, 20}, {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'}, {SDL_SCANCODE_J, 'J'},
    {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'}, {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_NONUSHASH, 0xDC},
    {SDL_SCANCODE_LSHIFT, 16}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2}, {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_X, 'X'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_B, 'B'},
    {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_COMMA, 0xBC}, {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF}, {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17}, {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_LALT, 18}, {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_RALT, 18}, {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_INSERT, 45}, {SDL_SCANCODE_HOME, 36}, {SDL_SCANCODE_PAGEUP, 33}, {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_END, 35}, {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_UP, 38}, {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_DOWN, 40}, {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_MINUS, 0x6D}, {SDL_SCANCODE_KP_7, 0x67}, {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69}, {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65}, {SDL_SCANCODE_KP_6, 0x66}, {SDL_SCANCODE_KP_1, 0x61}, {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63}, {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_KP_0, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},
};

// Codes are not unique: both Shift keys give 16, both Ctrl keys 17, both Alt keys 18 and both
// Enter keys 13. Each key is therefore released before the next is pressed, or a shared code could
// still read as down.
TEST_F(SdlKeys, EveryKeyOfAFullKeyboardHasItsCode) {
    // Guards the table itself, since a row lost in an edit would otherwise just go untested.
    ASSERT_EQ(std::size(kKeyboard), 105u);
    for (const Key& k : kKeyboard) {
        SDL_Keycode sym = SDL_GetKeyFromScancode(k.place);
        bool followed = false;
        EXPECT_EQ(Press(sym, k.place, &followed), k.vk) << SDL_GetScancodeName(k.place);
        // F11 and F12 have code 0, for which Press reports false, so only keys with a code must
        // change the state.
        if (k.vk) {
            EXPECT_TRUE(followed) << SDL_GetScancodeName(k.place);
        }
    }
}

TEST_F(SdlKeys, F12AsksForAScreenshotInsteadOfReachingTheGame) {
    Push(SDLK_F12, SDL_SCANCODE_F12, true);
    auto down = Drain();
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].message, WM_OX_SCREENSHOT);
    // The release must be swallowed as well, or the game would see a key-up without its key-down.
    Push(SDLK_F12, SDL_SCANCODE_F12, false);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(platform::IsKeyDown(VK_F12));
}

// Shows which of the two inputs decides. Letters and the comma go by the key, so French A at Q's
// place gives 'A'. The French digit row and the German sharp s go by the place, so an ampersand at
// 1 gives '1'. With only one of them known, that one is used.
TEST_F(SdlKeys, OtherLayoutsAndKeysWithoutAPlace) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode place;
        int vk;
        // Names the row in a failure, as the key cannot: two rows share SDLK_UNKNOWN.
        const char* what;
    } cases[] = {
        {0xDF, SDL_SCANCODE_MINUS, 0xBD, "German sharp s"},
        {0xFC, SDL_SCANCODE_LEFTBRACKET, 0xDB, "German u umlaut"},
        {SDLK_z, SDL_SCANCODE_Y, 'Z', "German Z"},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1', "French digit row"},
        {SDLK_a, SDL_SCANCODE_Q, 'A', "French A"},
        {SDLK_m, SDL_SCANCODE_SEMICOLON, 'M', "French M"},
        {SDLK_COMMA, SDL_SCANCODE_M, 0xBC, "French comma on M"},
        {SDLK_QUOTE, SDL_SCANCODE_UNKNOWN, 0xDE, "no place: by the key"},
        {SDLK_KP_PLUS, SDL_SCANCODE_UNKNOWN, 0x6B, "no place: keypad plus"},
        {SDLK_F13, SDL_SCANCODE_F13, 0x7C, "F13"},
        {SDLK_F24, SDL_SCANCODE_F24, 0x87, "F24"},
        {SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, 0xAD, "mute"},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0xAF, "volume up"},
        {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0xB3, "play"},
        {SDLK_UNKNOWN, SDL_SCANCODE_INTERNATIONAL4, 0x1C, "Japanese convert"},
        {SDLK_UNKNOWN, SDL_SCANCODE_INTERNATIONAL5, 0x1D, "Japanese no-convert"},
    };
    for (const Case& c : cases) {
        bool followed = false;
        EXPECT_EQ(Press(c.key, c.place, &followed), c.vk) << c.what;
        // Unlike the keyboard table, no row here expects code 0, so the state must follow in each.
        EXPECT_TRUE(followed) << c.what;
    }
    // A key with no code at all sends nothing.
    Push(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, true);
    // Drain is checked directly because Press returns 0 both for no message and for a message with
    // code 0.
    EXPECT_TRUE(Drain().empty());
}

}  // namespace
