// Letters follow the layout (the key's meaning); digits, punctuation and the
// keypad are found by their place, as the sdl backend does; the rest by name.
#include "platform/web/web_keys.h"

#include <utility>

#include "platform/types.h"

namespace platform::web {
namespace {

using Entry = std::pair<std::string_view, int>;

// Keys known by their place on the keyboard (US names).
constexpr Entry kByPlace[] = {
    {"Minus", VK_OEM_MINUS}, {"Equal", VK_OEM_PLUS}, {"BracketLeft", VK_OEM_4}, {"BracketRight", VK_OEM_6},
    {"Backslash", VK_OEM_5}, {"Semicolon", VK_OEM_1}, {"Quote", VK_OEM_7}, {"Backquote", VK_OEM_3},
    {"Comma", VK_OEM_COMMA}, {"Period", VK_OEM_PERIOD}, {"Slash", VK_OEM_2},
    {"IntlBackslash", VK_OEM_102},  // the 105th key, beside left Shift
    {"IntlRo", VK_OEM_102},         // Japanese ろ
    {"IntlYen", VK_OEM_5},          // Japanese yen
    {"Convert", VK_CONVERT}, {"NonConvert", VK_NONCONVERT},
    {"Numpad0", VK_NUMPAD0}, {"NumpadDecimal", VK_DECIMAL}, {"NumpadDivide", VK_DIVIDE},
    {"NumpadMultiply", VK_MULTIPLY}, {"NumpadSubtract", VK_SUBTRACT}, {"NumpadAdd", VK_ADD},
    {"NumpadEnter", VK_RETURN},
};

// Keys known by what they are (the DOM's key names).
constexpr Entry kByKey[] = {
    {"ArrowLeft", VK_LEFT}, {"ArrowUp", VK_UP}, {"ArrowRight", VK_RIGHT}, {"ArrowDown", VK_DOWN},
    {"Escape", VK_ESCAPE}, {"Enter", VK_RETURN}, {"Shift", VK_SHIFT}, {"Control", VK_CONTROL},
    {"Alt", VK_MENU}, {"AltGraph", VK_MENU}, {"CapsLock", VK_CAPITAL}, {"NumLock", VK_NUMLOCK},
    {"ScrollLock", VK_SCROLL}, {" ", VK_SPACE}, {"Backspace", VK_BACK}, {"Tab", VK_TAB}, {"Pause", VK_PAUSE},
    {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"End", VK_END}, {"Home", VK_HOME}, {"Insert", VK_INSERT},
    {"Delete", VK_DELETE}, {"PrintScreen", VK_SNAPSHOT}, {"Cancel", VK_CANCEL}, {"Clear", VK_CLEAR},
    {"Select", VK_SELECT}, {"Execute", VK_EXECUTE}, {"Help", VK_HELP}, {"Standby", VK_SLEEP},
    {"CrSel", VK_CRSEL}, {"ExSel", VK_EXSEL}, {"ContextMenu", VK_APPS},
    {"BrowserBack", VK_BROWSER_BACK}, {"BrowserForward", VK_BROWSER_FORWARD},
    {"BrowserRefresh", VK_BROWSER_REFRESH}, {"BrowserStop", VK_BROWSER_STOP},
    {"BrowserSearch", VK_BROWSER_SEARCH}, {"BrowserFavorites", VK_BROWSER_FAVORITES},
    {"BrowserHome", VK_BROWSER_HOME}, {"AudioVolumeMute", VK_VOLUME_MUTE},
    {"AudioVolumeDown", VK_VOLUME_DOWN}, {"AudioVolumeUp", VK_VOLUME_UP},
    {"MediaTrackNext", VK_MEDIA_NEXT_TRACK}, {"MediaTrackPrevious", VK_MEDIA_PREV_TRACK},
    {"MediaStop", VK_MEDIA_STOP}, {"MediaPlayPause", VK_MEDIA_PLAY_PAUSE}, {"LaunchMail", VK_LAUNCH_MAIL},
    {"LaunchMediaPlayer", VK_LAUNCH_MEDIA_SELECT}, {"LaunchApplication1", VK_LAUNCH_APP1},
    {"LaunchApplication2", VK_LAUNCH_APP2},
    // Punctuation characters by the US key that carries them.
    {";", VK_OEM_1}, {":", VK_OEM_1}, {"=", VK_OEM_PLUS}, {"+", VK_OEM_PLUS}, {",", VK_OEM_COMMA},
    {"<", VK_OEM_COMMA}, {"-", VK_OEM_MINUS}, {"_", VK_OEM_MINUS}, {".", VK_OEM_PERIOD},
    {">", VK_OEM_PERIOD}, {"/", VK_OEM_2}, {"?", VK_OEM_2}, {"`", VK_OEM_3}, {"[", VK_OEM_4},
    {"\\", VK_OEM_5}, {"]", VK_OEM_6}, {"'", VK_OEM_7}, {"\"", VK_OEM_7},
};

int Find(const Entry* table, size_t n, std::string_view name) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].first == name) return table[i].second;
    return 0;
}

// "F1".."F24" to VK_F1..VK_F24, 0 otherwise.
int FunctionKey(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int n = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 24 ? VK_F1 + n - 1 : 0;
}

}  // namespace

int VirtualKey(std::string_view key, std::string_view code) {
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return 'A' + (key[0] - 'a');
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return key[0];
    // The place of digits and keypad keys: the same code with Shift or
    // Num Lock in any state.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '1' && code[6] <= '9')
        return VK_NUMPAD0 + (code[6] - '0');
    if (int vk = Find(kByPlace, std::size(kByPlace), code)) return vk;
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return key[0];
    if (int vk = FunctionKey(key)) return vk;
    if (key == "Meta" || key == "OS") return code == "MetaRight" || code == "OSRight" ? VK_RWIN : VK_LWIN;
    return Find(kByKey, std::size(kByKey), key);
}

}  // namespace platform::web
