// The page's pads in the engine's slots: read through the Gamepad API (a
// list of pads the test sets up in place of the browser's), each slot keeps
// its pad until it is unplugged and a new pad takes the first free slot.
#include <emscripten.h>
#include <gtest/gtest.h>

#include "platform/web/web_tables.h"

namespace jd = platform::joystick::detail;

namespace {

// The browser's list: pads[i] = {index, id, axes, buttons} or null.
void SetPads(const char* json) {
    EM_ASM(
        {
            const pads = JSON.parse(UTF8ToString($0)).map((p) => p && {
                index: p.index, id: p.id, connected: true, axes: p.axes || [0, 0],
                buttons: (p.buttons || []).map((b) => ({pressed: !!b}))});
            Object.defineProperty(globalThis, 'navigator',
                                  {value: {getGamepads: () => pads}, configurable: true, writable: true});
        },
        json);
}

// Slot s's first axis (x) and buttons, or -1 when it reads as unplugged.
struct Read {
    long x;
    uint32_t buttons;
};
Read Slot(int s) {
    jd::RawState raw{};
    if (!jd::WebRead(s, &raw)) return {-1, 0};
    return {long(raw.axes[0]), raw.buttons};
}

TEST(WebJoystick, AxesAndButtons) {
    SetPads(R"([{"index":0,"id":"pad","axes":[-1,1,0,0.5,"x",3],"buttons":[1,0,1]}])");
    jd::RawState raw{};
    ASSERT_TRUE(jd::WebRead(0, &raw));
    const uint32_t axes[6] = {0, 65535, 32768, 49151, 32768, 65535};  // not a number: the centre
    for (int a = 0; a < 6; ++a) EXPECT_EQ(raw.axes[a], axes[a]) << "axis " << a;
    EXPECT_EQ(raw.buttons, 0b101u);
    EXPECT_FALSE(jd::WebRead(1, &raw));
    EXPECT_FALSE(jd::WebRead(2, &raw));
}

TEST(WebJoystick, SlotsKeepTheirPadsUntilUnplugged) {
    // x tells the pads apart: A at -1, B at 1, C at 0.
    const char* A = R"({"index":0,"id":"A","axes":[-1]})";
    const char* B = R"({"index":1,"id":"B","axes":[1]})";
    const char* C0 = R"({"index":0,"id":"C","axes":[0]})";
    const char* C2 = R"({"index":2,"id":"C","axes":[0]})";
    struct Step {
        std::string pads;
        long slot0, slot1;
    } steps[] = {
        {"[" + std::string(A) + "," + B + "]", 0, 65535},       // in the browser's order
        {"[null," + std::string(B) + "]", -1, 65535},           // A unplugged: its slot is empty, B stays
        {"[null," + std::string(B) + "," + C2 + "]", 32768, 65535},  // C takes the free slot
        {"[" + std::string(A) + "," + B + "," + C2 + "]", 32768, 65535},  // A again: no slot free
        {"[" + std::string(A) + ",null," + C2 + "]", 32768, 0},  // B leaves, A takes its slot
        {"[" + std::string(C0) + "]", 32768, -1},               // a pad under a new index is a new pad
    };
    for (const Step& s : steps) {
        SetPads(s.pads.c_str());
        EXPECT_EQ(Slot(0).x, s.slot0) << s.pads;
        EXPECT_EQ(Slot(1).x, s.slot1) << s.pads;
    }
}

}  // namespace
