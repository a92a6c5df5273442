// SDL joysticks for slots 0 and 1. Each slot keeps the device it was given
// (SDL's instance id) until that device goes: unplugging the pad in slot 0
// leaves slot 1's pad where it is, and a pad plugged in takes the first free
// slot. A device SDL knows a game-controller mapping for is read through that
// mapping (sticks, triggers and buttons in the controller's order); any other
// device gives its raw axes and buttons. SDL's list is checked on every read,
// so a device plugged in or out is picked up at the next query.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/joystick.h"
#include "platform/sdl/sdl_tables.h"

namespace platform::joystick::detail {
namespace {

struct SdlSlot {
    SDL_Joystick* joystick;          // open device, or none
    SDL_GameController* controller;  // its mapping, when SDL has one
    SDL_JoystickID instance;         // SDL's id of the open device
};

struct SdlJoysticks {
    bool started;       // the joystick subsystems are up
    bool failed;        // they could not be started (said once)
    SdlSlot slots[2];
};
SdlJoysticks SJ;

bool Start() {
    if (SJ.started && SDL_WasInit(SDL_INIT_JOYSTICK)) return true;
    if (SJ.started) {
        // SDL was shut down under us and closed every device itself.
        SJ.started = false;
        for (SdlSlot& s : SJ.slots) s = SdlSlot{nullptr, nullptr, -1};
    }
    if (SJ.failed) return false;
    // A game may be allowed to run in the background; its sticks must still read.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "ox: joysticks unavailable: %s\n", SDL_GetError());
        SJ.failed = true;
        return false;
    }
    SJ.started = true;
    return true;
}

void CloseSlot(SdlSlot& s) {
    if (s.controller) SDL_GameControllerClose(s.controller);
    else if (s.joystick) SDL_JoystickClose(s.joystick);
    s = SdlSlot{nullptr, nullptr, -1};
}

bool Bound(SDL_JoystickID instance) {
    for (const SdlSlot& s : SJ.slots)
        if (s.joystick && s.instance == instance) return true;
    return false;
}

// Opens device index into slot s.
bool Open(SdlSlot& s, int index) {
    if (SDL_IsGameController(index)) {
        s.controller = SDL_GameControllerOpen(index);
        if (s.controller) s.joystick = SDL_GameControllerGetJoystick(s.controller);
    }
    if (!s.joystick) s.joystick = SDL_JoystickOpen(index);
    if (!s.joystick) return false;
    s.instance = SDL_JoystickInstanceID(s.joystick);
    return true;
}

// Frees the slots whose device has gone, then gives each free slot, in
// order, the first device in SDL's list that no slot has.
void Assign() {
    for (SdlSlot& s : SJ.slots)
        if (s.joystick && !SDL_JoystickGetAttached(s.joystick)) CloseSlot(s);
    int index = 0;
    const int count = SDL_NumJoysticks();
    for (SdlSlot& s : SJ.slots) {
        for (; index < count && !s.joystick; ++index) {
            if (Bound(SDL_JoystickGetDeviceInstanceID(index))) continue;
            if (!Open(s, index)) CloseSlot(s);  // cannot be opened: try the next device
        }
    }
}

// SDL's signed axis (-32768..32767) to 0-65535 with the rest at 32768.
uint32_t Stick(int16_t v) { return static_cast<uint32_t>(v + 32768); }
// Triggers rest at 0 and go to 32767.
uint32_t Trigger(int16_t v) { return v <= 0 ? 0u : static_cast<uint32_t>(v) * 2u + 1u; }

void ReadController(SDL_GameController* c, RawState* out) {
    out->axes[0] = Stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    out->axes[1] = Stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    out->axes[2] = Stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    out->axes[3] = Stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    out->axes[4] = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    out->axes[5] = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    out->buttons = 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b)
        if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b))) out->buttons |= 1u << b;
}

void ReadJoystick(SDL_Joystick* j, RawState* out) {
    int axes = SDL_JoystickNumAxes(j);
    for (int a = 0; a < 6; ++a) out->axes[a] = a < axes ? Stick(SDL_JoystickGetAxis(j, a)) : kCentre;
    int buttons = SDL_JoystickNumButtons(j);
    out->buttons = 0;
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(j, b)) out->buttons |= 1u << b;
}

bool Read(int id, RawState* out) {
    if (!Start()) return false;
    SDL_JoystickUpdate();  // every query reads the device afresh
    Assign();
    SdlSlot& s = SJ.slots[id];
    if (!s.joystick) return false;
    if (s.controller) ReadController(s.controller, out);
    else ReadJoystick(s.joystick, out);
    return true;
}

void Rescan() {
    if (!Start()) return;
    for (SdlSlot& s : SJ.slots) CloseSlot(s);
    SDL_JoystickUpdate();
}

int LoadMappings(const std::string& hostPath) {
    if (!Start()) return 0;
    // Read here (never blocking, regular files only) and handed over as
    // bytes, so that SDL never opens the path itself.
    std::string bytes, why;
    uint64_t size = 0;
    std::FILE* f = OpenHostForReading(hostPath, &size, &why);
    if (!f) {
        if (why != "missing") ReportHostFileProblem(hostPath, why);
        return 0;
    }
    constexpr uint64_t kMaxMappingBytes = 16u << 20;
    bool ok = size <= kMaxMappingBytes;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!ok) {
        ReportHostFileProblem(hostPath, size > kMaxMappingBytes ? "too large (" + std::to_string(size) + " bytes)" : "cannot be read");
        return 0;
    }
    int added = SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (added < 0) {
        std::fprintf(stderr, "ox: %s: %s\n", hostPath.c_str(), SDL_GetError());
        return 0;
    }
    return added;
}

}  // namespace
}  // namespace platform::joystick::detail

namespace platform::sdl {
const joystick::detail::JoystickOps JOYSTICKS{
    .read = joystick::detail::Read,
    .rescan = joystick::detail::Rescan,
    .loadMappings = joystick::detail::LoadMappings,
};
}  // namespace platform::sdl
