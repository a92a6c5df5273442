// The key map of the sdl backend. Keys whose character depends on the layout
// (digits, punctuation, keypad) are found by their place; the others by what
// SDL says they are.
#include "platform/sdl/sdl_keys.h"

#include "platform/types.h"

namespace platform::sdl {
namespace {

// Keys known by their place on the keyboard (US names).
int ByPlace(SDL_Scancode s) {
    // SDL numbers the digit row 1 to 9 and then 0, so 0 cannot join this range and has its own
    // case below. The virtual-key code of a digit is its character: SDL_SCANCODE_3 gives '1' + 2,
    // which is '3'.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
    // The keypad runs from 1 to 9 with 0 after them too, hence the + 1: SDL_SCANCODE_KP_5 gives
    // VK_NUMPAD0 + 1 + 4. Num Lock is not looked at, so the code is the same whether it is on or
    // off.
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (s - SDL_SCANCODE_KP_1);
    switch (s) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
        case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
        case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
        case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
        case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;  // the same key on ISO keyboards
        case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
        case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
        case SDL_SCANCODE_GRAVE: return VK_OEM_3;
        case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
        case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH: return VK_OEM_2;
        case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;  // the 105th key, beside left Shift
        case SDL_SCANCODE_INTERNATIONAL1: return VK_OEM_102;  // Japanese ろ
        case SDL_SCANCODE_INTERNATIONAL3: return VK_OEM_5;    // Japanese yen
        case SDL_SCANCODE_INTERNATIONAL4: return VK_CONVERT;
        case SDL_SCANCODE_INTERNATIONAL5: return VK_NONCONVERT;
        case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
        case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
        case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        // Shares its code with the main Enter key, which has no case here and is found by ByKey,
        // so the game cannot tell the two apart.
        case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        // 0 means the place does not decide the key, and VirtualKey goes on to ByKey.
        default: return 0;
    }
}

// Keys known by what they are, and punctuation characters by the US key
// that carries them.
int ByKey(SDL_Keycode k) {
    // Unlike the scancodes, these keycodes are the characters themselves, so 0 comes first and one
    // range covers all ten.
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    // SDL keeps F1 to F12 and F13 to F24 in two separate runs, while the virtual-key codes are one
    // run. A single range from F1 would give wrong codes from F13 on and take in the unrelated
    // keys between. Translate handles F11 and F12 itself before it asks for a code.
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    if (k >= SDLK_F13 && k <= SDLK_F24) return VK_F13 + (k - SDLK_F13);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return VK_RETURN;
        // The left and right keys of Shift, Ctrl and Alt fold into one code each; only the two GUI
        // keys below stay distinct.
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: case SDLK_MODE: return VK_MENU;
        case SDLK_LGUI: return VK_LWIN;
        case SDLK_RGUI: return VK_RWIN;
        case SDLK_APPLICATION: case SDLK_MENU: return VK_APPS;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_PRINTSCREEN: case SDLK_SYSREQ: return VK_SNAPSHOT;
        case SDLK_CANCEL: return VK_CANCEL;
        case SDLK_CLEAR: return VK_CLEAR;
        case SDLK_SELECT: return VK_SELECT;
        case SDLK_EXECUTE: return VK_EXECUTE;
        case SDLK_HELP: return VK_HELP;
        case SDLK_SLEEP: return VK_SLEEP;
        case SDLK_CRSEL: return VK_CRSEL;
        case SDLK_EXSEL: return VK_EXSEL;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_AC_BACK: return VK_BROWSER_BACK;
        case SDLK_AC_FORWARD: return VK_BROWSER_FORWARD;
        case SDLK_AC_REFRESH: return VK_BROWSER_REFRESH;
        case SDLK_AC_STOP: return VK_BROWSER_STOP;
        case SDLK_AC_SEARCH: return VK_BROWSER_SEARCH;
        case SDLK_AC_BOOKMARKS: return VK_BROWSER_FAVORITES;
        case SDLK_AC_HOME: return VK_BROWSER_HOME;
        case SDLK_AUDIOMUTE: return VK_VOLUME_MUTE;
        case SDLK_VOLUMEDOWN: return VK_VOLUME_DOWN;
        case SDLK_VOLUMEUP: return VK_VOLUME_UP;
        case SDLK_AUDIONEXT: return VK_MEDIA_NEXT_TRACK;
        case SDLK_AUDIOPREV: return VK_MEDIA_PREV_TRACK;
        case SDLK_AUDIOSTOP: return VK_MEDIA_STOP;
        case SDLK_AUDIOPLAY: return VK_MEDIA_PLAY_PAUSE;
        case SDLK_MAIL: return VK_LAUNCH_MAIL;
        case SDLK_MEDIASELECT: return VK_LAUNCH_MEDIA_SELECT;
        case SDLK_COMPUTER: return VK_LAUNCH_APP1;
        case SDLK_CALCULATOR: return VK_LAUNCH_APP2;
        // A layout may have the shifted character of a US key as a key of its own; both characters
        // give the code of that one US key.
        case SDLK_SEMICOLON: case SDLK_COLON: return VK_OEM_1;
        case SDLK_EQUALS: case SDLK_PLUS: return VK_OEM_PLUS;
        case SDLK_COMMA: case SDLK_LESS: return VK_OEM_COMMA;
        case SDLK_MINUS: case SDLK_UNDERSCORE: return VK_OEM_MINUS;
        case SDLK_PERIOD: case SDLK_GREATER: return VK_OEM_PERIOD;
        case SDLK_SLASH: case SDLK_QUESTION: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: case SDLK_QUOTEDBL: return VK_OEM_7;
        // No code at all: VirtualKey returns this 0 and Translate drops the event.
        default: return 0;
    }
}

}  // namespace

int VirtualKey(SDL_Keycode key, SDL_Scancode place) {
    // Letters must be tested before the place. On AZERTY the key labelled M sits where a US
    // keyboard has the semicolon, and ByPlace would make it VK_OEM_1 instead of 'M'. SDL's letter
    // keycodes are lower case and the virtual-key codes upper case: SDLK_d gives 'A' + 3, which is
    // 'D'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    // Place goes before character so that AZERTY's digit row, whose unshifted keys carry
    // characters such as '&', still gives '1' to '9' and '0'.
    if (int vk = ByPlace(place)) return vk;
    // Reached by keys without a fixed place, such as arrows and function keys, and by punctuation
    // on a letter's place: Dvorak's ';' on the US Z key gives VK_OEM_1.
    return ByKey(key);
}

}  // namespace platform::sdl
