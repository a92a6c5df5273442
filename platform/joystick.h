// Joysticks 0 and 1, read on demand. Positions are 0-65535 with the device's
// centre at about 32767; button n is bit n - 1 of the button word. On the sdl
// backend game controllers with a known mapping report their buttons in the
// controller's order, other joysticks their raw axes and buttons; on the
// headless backend a test sets what the devices report.
#pragma once
#include <cstdint>
#include <string>

namespace platform::joystick {

// Result codes of a read (numbers kept from the Windows joystick interface).
constexpr uint32_t JOYERR_NOERROR = 0;
constexpr uint32_t JOYERR_PARMS = 165;      // joystick number other than 0 or 1, bad record
constexpr uint32_t JOYERR_UNPLUGGED = 167;  // nothing attached in that slot

// What a read asks for (flags of Position::flags).
constexpr uint32_t JOY_RETURNX = 0x01, JOY_RETURNY = 0x02, JOY_RETURNZ = 0x04, JOY_RETURNR = 0x08;
constexpr uint32_t JOY_RETURNU = 0x10, JOY_RETURNV = 0x20, JOY_RETURNBUTTONS = 0x80;
constexpr uint32_t JOY_USEDEADZONE = 0x800;
constexpr uint32_t JOY_RETURNALL = 0xBF;  // every axis and the buttons

// Half-width of the dead zone around the centre, in position units: a stick
// this close to 32767 reads exactly 32767.
constexpr uint32_t kDeadZone = 4096;
constexpr uint32_t kCentre = 32767;

// The 52-byte position record: fill size and flags, read the rest.
struct Position {
    uint32_t size;        // sizeof(Position)
    uint32_t flags;       // JOY_RETURN… | JOY_USEDEADZONE
    uint32_t x, y, z, r, u, v;  // 0-65535; fields not asked for are 0
    uint32_t buttons;     // bit n - 1 = button n down
    uint32_t buttonCount; // buttons down
    uint32_t pov;         // unused, 0
    uint32_t reserved1, reserved2;
};
static_assert(sizeof(Position) == 52);

// Reads joystick id (0 or 1) afresh into *out as out->flags ask. Returns
// JOYERR_NOERROR, JOYERR_PARMS (other id, null or wrong size) or
// JOYERR_UNPLUGGED; on failure every field but size and flags is 0.
uint32_t GetPosition(int id, Position* out);
// Forgets the open devices and rescans (a joystick was plugged in or out).
// Returns JOYERR_NOERROR.
uint32_t ConfigChanged();
// Adds game-controller mappings from a gamecontrollerdb.txt-style file, when
// it exists. Returns the number of mappings added, 0 when none or not found.
int LoadMappings(const std::string& hostPath);

}  // namespace platform::joystick

namespace platform::joystick::headless {

// Unplugs both joysticks (the start state).
void Reset();
// Attaches or detaches joystick id; an attached joystick starts centred with
// no button down.
void Plug(int id, bool attached);
// Raw positions the device reports (0-65535); z, r, u, v stay centred.
void SetAxes(int id, uint32_t x, uint32_t y);
// Button word: bit n - 1 = button n down.
void SetButtons(int id, uint32_t buttons);

}  // namespace platform::joystick::headless
