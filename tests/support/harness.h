// Driving the engine on the headless backend from a test.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace oxtest {

// Hooks of the test game (tests/support/test_game.cpp): GameInit calls
// gameInit, GameFrame calls gameFrame, AppActivate records its argument.
extern std::function<void()> gameInit;
extern std::function<void()> gameFrame;
extern int lastAppActivate;

// Puts the process on the headless backend with every control and engine
// state at its start value: clock 0, empty queue, no scripted answers. Sets
// the program path to ProgramDir()/ox_test and OX_SYSTEM_DIR to a fresh
// temporary folder.
void ResetHeadless();

// Puts this test process on the sdl backend with SDL's dummy video and
// audio drivers (no display needed). Call before any platform call; returns
// true, so a suite can run it in a static initialiser.
bool UseSdlDummyBackend();

// Start-up as WinMain does it up to the main loop, without calling GameInit:
// defaults, main window, then oxDraw::Screen(width, height, type) when
// width != 0. Returns the result of Screen (1 when width == 0).
int StartEngine(int width = 800, int height = 600, int type = 1);
// The quit sequence, then every queued message handled (window destroyed).
void StopEngine();

// Runs the real WinMain on the headless backend with the hooks above; the
// hooks (or the pump hook) must end the program. Returns WinMain's result.
int RunWinMain();

// Handles every queued message as the main loop would, without a frame.
void DrainMessages();

// A fresh empty temporary folder (removed at process exit).
std::string TempDir();
// The program folder in host form (where tests put files the engine loads):
// a temporary folder of this test process.
std::string ProgramDir();

// A host path in the engine's form (as the engine itself converts one).
std::string EnginePath(const std::string& hostPath);
// Makes dir the program folder (program file dir/ox_test).
void SetProgramDir(const std::string& hostDir);

// Writes pixels as a PNG-less binary PPM (for looking at a frame by eye).
bool WritePpm(const std::string& path, int width, int height, const uint32_t* rgb);

}  // namespace oxtest
