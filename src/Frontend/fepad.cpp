// The frame's pad pass: presses and repeats turned into events.
#include "Frontend/femain.h"

#include "Frontend/fectrl.h"
#include "Frontend/fenav.h"
#include "Frontend/fescreen.h"

namespace {

// Turns the pad record fetched by controller command 4 into at most one pending event a pass.
// FE_processInput reads the pads, then ticks the screen and the slot countdown, so a screen sees
// the event of its own pass. FE_takePadEdges consumes the event, and the next FE_readPads drops
// one left untaken. The functions share P, whose previous held word tells fresh presses from old
// ones.
constexpr uint32_t DIRS = 0xF, BUTTONS = 0x3FF0, THRESHOLD = 10;
constexpr uint32_t RIGHTMOUSE = 1u << 21, LEFTMOUSE = 1u << 22;

struct Pads {
    uint32_t clock;             // +3 every pass
    uint32_t previous, since;
    uint32_t record[FE_INPUTWORDS];
    uint32_t presstime;
    uint32_t prevheld;
    bool pressed, firstrepeat, repeated, rightmouse;
    int mode;
    bool event;
};
Pads P;

// The upper half of the record's fourth word holds the buttons now down.
uint32_t heldword()
{
    return P.record[3] >> 16;
}

} // namespace

void FE_readPads()
{
    P.previous = P.clock;
    P.clock += 3;
    P.since = P.clock - P.previous;
    P.event = false;
    FE_controlCommand(4, P.record, 0);
    const uint32_t held = heldword() & (DIRS | BUTTONS);
    const uint32_t fresh = held & ~P.prevheld;
    // In mode 1 only a held direction blocks a new press; otherwise anything held does.
    const bool blocked = P.mode == 1 ? (P.prevheld & DIRS) != 0 : P.prevheld != 0;
    if ((fresh && !blocked) || (fresh & DIRS)) {
        // A press while something else was held gives no event; its
        // direction still repeats once the press is over.
        P.event = !blocked;
        P.pressed = true;
        P.presstime = P.clock;
        P.firstrepeat = P.repeated = false;
    } else if (!(held & DIRS)) {
        P.pressed = P.firstrepeat = P.repeated = false;
    } else if (P.pressed) {
        // Outside mode 1 a press at clock 30 passes this test at 42 (42 > 40), and its first
        // repeat event comes at 45, then at 51: every second pass.
        if (P.mode == 1 || P.clock > P.presstime + THRESHOLD) {
            P.pressed = false;
            P.firstrepeat = true;
        }
    } else {
        const uint32_t buttons = held & BUTTONS;
        // With one of these buttons held alone beside the direction, repeats go on but raise no
        // event.
        const bool quiet = buttons == 0x1000 || buttons == 0x2000;
        if (P.firstrepeat || !P.repeated) {
            P.event = !quiet;
            P.firstrepeat = false;
            P.repeated = true;
        } else {
            P.repeated = false;
        }
    }
    P.prevheld = held;
    const uint32_t mouse = P.record[2];
    if ((mouse & RIGHTMOUSE) && !(mouse & LEFTMOUSE)) {
        // One event for a right press; the latch opens when both mouse buttons are up.
        if (!P.rightmouse)
            P.event = true;
        P.rightmouse = true;
    } else if (!(mouse & (RIGHTMOUSE | LEFTMOUSE))) {
        P.rightmouse = false;
    }
}

uint32_t FE_takePadEdges()
{
    if (!P.event)
        return 0;
    P.event = false;
    // Returns everything held, not just what is fresh, and may be 0 for a mouse event.
    return FE_mapPadBits(heldword());
}

uint32_t FE_takePadHeld()
{
    return FE_mapPadBits(heldword());
}

uint32_t FE_mapPadBits(uint32_t word)
{
    static const struct {
        uint32_t pad, front;
    } MAP[] = {
        {0x0001, 0x0001}, {0x0002, 0x0002}, {0x0004, 0x0004}, {0x0008, 0x0008},
        {0x0010, 0x0040}, {0x0020, 0x0020}, {0x0040, 0x0010}, {0x0200, 0x0400},
        {0x0400, 0x0200}, {0x0800, 0x0400}, {0x1000, 0x0100}, {0x2000, 0x0080},
    };
    uint32_t out = 0;
    for (const auto& m : MAP)
        if (word & m.pad)
            out |= m.front;
    return out;
}

void FE_setPadRepeatMode(int mode)
{
    P.mode = mode;
}

void FE_clearPadButtons()
{
    P.record[3] &= ~(BUTTONS | BUTTONS << 16);
}

void FE_processInput()
{
    FE_readPads();
    FE_tickScreen();
    FE_runSlotCountdown();
}

void FE_ignoreHeldPads()
{
    FE_controlCommand(2, nullptr, 0);
    FE_controlCommand(3, nullptr, 0);
    FE_controlCommand(4, P.record, 0);
    // What is down now counts as old, so the next pass does not take it for a fresh press.
    P.prevheld = heldword() & (DIRS | BUTTONS);
    P.event = P.pressed = P.firstrepeat = P.repeated = false;
}

void FE_resetPads()
{
    P = Pads{};
}
