// The web key map gives the codes the sdl backend gives for the same keys:
// letters by what they mean, digits, punctuation and the keypad by where they
// sit, the rest by name; keys the engine has no code for give 0.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/types.h"
#include "platform/web/web_keys.h"

namespace {

struct Case {
    std::string_view key, code;
    int vk;
};

TEST(WebKeys, DomKeysGiveTheDesktopCodes) {
    const Case cases[] = {
        // Letters follow the layout: an AZERTY "a" sits where US has "q".
        {"a", "KeyA", 'A'}, {"A", "KeyA", 'A'}, {"a", "KeyQ", 'A'}, {"z", "KeyZ", 'Z'},
        // Digits and punctuation by place, whatever Shift makes of them.
        {"1", "Digit1", '1'}, {"!", "Digit1", '1'}, {"0", "Digit0", '0'}, {"&", "Digit1", '1'},
        {"-", "Minus", VK_OEM_MINUS}, {"=", "Equal", VK_OEM_PLUS}, {"[", "BracketLeft", VK_OEM_4},
        {"]", "BracketRight", VK_OEM_6}, {"\\", "Backslash", VK_OEM_5}, {";", "Semicolon", VK_OEM_1},
        {"'", "Quote", VK_OEM_7}, {"`", "Backquote", VK_OEM_3}, {",", "Comma", VK_OEM_COMMA},
        {".", "Period", VK_OEM_PERIOD}, {"/", "Slash", VK_OEM_2}, {"<", "IntlBackslash", VK_OEM_102},
        {"\\", "IntlRo", VK_OEM_102}, {"\\", "IntlYen", VK_OEM_5},
        {"Convert", "Convert", VK_CONVERT}, {"NonConvert", "NonConvert", VK_NONCONVERT},
        // The keypad by place, with Num Lock on or off.
        {"7", "Numpad7", VK_NUMPAD0 + 7}, {"Home", "Numpad7", VK_NUMPAD0 + 7}, {"0", "Numpad0", VK_NUMPAD0},
        {".", "NumpadDecimal", VK_DECIMAL}, {"/", "NumpadDivide", VK_DIVIDE}, {"*", "NumpadMultiply", VK_MULTIPLY},
        {"-", "NumpadSubtract", VK_SUBTRACT}, {"+", "NumpadAdd", VK_ADD}, {"Enter", "NumpadEnter", VK_RETURN},
        // Named keys, both sides of the modifiers alike, the Windows keys apart.
        {"ArrowLeft", "ArrowLeft", VK_LEFT}, {"ArrowUp", "ArrowUp", VK_UP}, {"ArrowRight", "ArrowRight", VK_RIGHT},
        {"ArrowDown", "ArrowDown", VK_DOWN}, {"Escape", "Escape", VK_ESCAPE}, {"Enter", "Enter", VK_RETURN},
        {"Shift", "ShiftLeft", VK_SHIFT}, {"Shift", "ShiftRight", VK_SHIFT}, {"Control", "ControlRight", VK_CONTROL},
        {"Alt", "AltLeft", VK_MENU}, {"AltGraph", "AltRight", VK_MENU}, {"Meta", "MetaLeft", VK_LWIN},
        {"Meta", "MetaRight", VK_RWIN}, {"ContextMenu", "ContextMenu", VK_APPS}, {" ", "Space", VK_SPACE},
        {"Backspace", "Backspace", VK_BACK}, {"Tab", "Tab", VK_TAB}, {"PageUp", "PageUp", VK_PRIOR},
        {"PageDown", "PageDown", VK_NEXT}, {"Delete", "Delete", VK_DELETE}, {"Insert", "Insert", VK_INSERT},
        {"CapsLock", "CapsLock", VK_CAPITAL}, {"PrintScreen", "PrintScreen", VK_SNAPSHOT},
        {"F1", "F1", VK_F1}, {"F10", "F10", VK_F10}, {"F24", "F24", VK_F1 + 23},
        {"AudioVolumeUp", "AudioVolumeUp", VK_VOLUME_UP},
        // Punctuation on a key the engine knows only by its character.
        {":", "", VK_OEM_1}, {"?", "", VK_OEM_2},
        // No code: unknown names, F0 and F25, dead keys.
        {"Unidentified", "", 0}, {"F0", "", 0}, {"F25", "", 0}, {"Dead", "", 0}, {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::web::VirtualKey(c.key, c.code), c.vk) << '"' << c.key << "\" at " << c.code;
}

}  // namespace
