// The ox engine: include this one header, supply GameInit, GameFrame and
// AppActivate, and link the library ox.
#pragma once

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
