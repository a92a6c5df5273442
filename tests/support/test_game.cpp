// The game used by engine tests: its entry points call the hooks a test sets.
#include "app/shell.h"
#include "tests/support/harness.h"

void GameInit() {
    if (oxtest::gameInit) oxtest::gameInit();
}

void GameFrame() {
    if (oxtest::gameFrame) oxtest::gameFrame();
}

void AppActivate(int state) { oxtest::lastAppActivate = state; }
