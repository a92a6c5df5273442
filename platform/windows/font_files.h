// Where the Windows build finds its font files, kept apart from the engine's
// interface (whose names clash with <windows.h>).
#pragma once
#include <string>
#include <vector>

namespace platform::windows {

// The font files (.ttf, .ttc, .otf; UTF-8 host paths) of the folders looked
// in, in order: the fonts shipped beside the program (its "fonts" folder),
// the Windows fonts folder (%WINDIR%\Fonts), the user's own fonts folder.
// $OX_FONT_DIRS (';' between folders) comes first when set.
std::vector<std::string> FontFiles();

}  // namespace platform::windows
