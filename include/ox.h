// The ox engine: include this one header, supply GameInit, GameFrame and
// AppActivate, and link the library ox.
#pragma once

// States the game's title once, in one source file of the game:
//   OX_GAME_TITLE("Star Catcher")
#define OX_GAME_TITLE(text) \
    const char* GameTitle() { return text; }
// States what `--help` prints: what the game is and its keys.
#define OX_GAME_HELP(text) \
    const char* GameHelp() { return text; }

#include "engine/core/shell_state.h"
#include "app/shell.h"
#include "engine/draw/draw.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/input/joystick.h"
#include "engine/music/midi.h"
#include "engine/shapes/shapes.h"
#include "engine/shapes/capture.h"
#include "engine/sound/sound.h"
#include "engine/system/system.h"
#include "engine/text/text.h"
