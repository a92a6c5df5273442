// The error box, the message boxes, the debug log and the quit sequence.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/shell_state.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_internal.h"
#include "engine/sound/sound.h"
#include "engine/system/system.h"
#include "engine/text/text.h"
#include "engine/text/text_internal.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "platform/system.h"

using ox::SHELL;

namespace {

const char kErrorTitle[] = "\x83\x47\x83\x89\x81\x5B\x94\xAD\x90\xB6";        // エラー発生
const char kMessageTitle[] = "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57";      // メッセージ

// Formats into a 256-byte box text followed by "\r\n"; a longer text is cut
// (never in the middle of a two-byte character) so the line end still fits.
void FormatBoxText(char (&text)[256], const char* format, va_list args) {
    char formatted[1024];
    std::vsnprintf(formatted, sizeof formatted, format ? format : "", args);
    platform::sjis::CopyBounded(text, sizeof text - 2, formatted);
    std::strcat(text, "\r\n");
}

int ShowBox(const char* text, const char* title, platform::BoxKind kind, bool yesNo) {
    if (SHELL.frame.cursorShown == 0) {
        platform::ShowCursor(true);
        SHELL.frame.cursorShown = 1;
    }
    SHELL.messageBoxOpen = 1;
    int answer = platform::MessageBox(text, title, kind, yesNo);
    SHELL.messageBoxOpen = 0;
    oxSystem::ResetFrameTimer();
    return answer;
}

}  // namespace

namespace oxSystem {

int Error(const char* context, const char* message, int32_t) {
    char text[256];
    if (!context) context = "";
    if (!message) message = "";
    platform::sjis::CopyBounded(text, sizeof text, context);
    size_t n = std::strlen(text);
    if (n + 3 < sizeof text) {
        std::strcat(text, " : ");
        platform::sjis::CopyBounded(text + n + 3, sizeof text - n - 3, message);
    }
    oxSound::Beep();
    platform::MessageBox(text, kErrorTitle, platform::BoxKind::Warning, false);
    SHELL.errorFlag = 1;
    return 0;
}

int GetError() { return SHELL.errorFlag; }

int QuitOnError() {
    if (SHELL.errorFlag) Quit();
    return SHELL.errorFlag;
}

void Message(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    FormatBoxText(text, format, args);
    va_end(args);
    ShowBox(text, kMessageTitle, platform::BoxKind::Warning, false);
}

int Ask(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    FormatBoxText(text, format, args);
    va_end(args);
    return ShowBox(text, kMessageTitle, platform::BoxKind::Question, true) == IDYES ? 1 : 0;
}

void Log(const char* format, ...) {
    // Named without a folder: the log goes to the working folder.
    FILE* f = std::fopen("DEBUG.TXT", "a");
    if (!f) return;
    va_list args;
    va_start(args, format);
    if (format) std::vfprintf(f, format, args);  // a null format logs an empty line
    va_end(args);
    std::fputs("\n", f);
    std::fclose(f);
}

int Quit() {
    if (SHELL.quitting) return 1;
    SHELL.quitting = 1;
    FreeCursor();
    oxText::Release();
    oxSound::Release();
    oxDraw::ReleaseAll();
    if (SHELL.mutexHeld) {
        platform::ReleaseInstanceLock();
        SHELL.mutexHeld = 0;
    }
    if (SHELL.input.closeState == 0) platform::PostMessage(WM_CLOSE, 0, 0);
    SHELL.input.closeState = 2;
    return 1;
}

}  // namespace oxSystem
