// The control interface.
#include "Frontend/fectrl.h"

#include <algorithm>
#include <cstring>

#include "Frontend/fehooks.h"
#include "platform/clock.h"
#include "system/ctrl.h"
#include "system/dinput.h"
#include "system/inputsvc.h"
#include "system/settings.h"
#include "win/abort.h"
#include "win/keys.h"

namespace {

constexpr int COUNTERS = 14;          // four directions, ten buttons
constexpr int FIRSTREPEAT = 15, NEXTREPEAT = 5;
// The low 14 bits of a slot's word, one for each counter; the bits above them never reach the held
// word.
constexpr uint32_t PADBITS = 0x3FFF;
constexpr int KEYBOARDSLOT = 3;
constexpr uint32_t KEYFIRST = 1000, KEYNEXT = 500;

// The state shared by the polls, the latch and the key functions. Command 2 rewrites current,
// command 3 copies it to latched, and commands 4 and 5 hand out latched, so a caller keeps one
// steady record between two latches.
struct Controls {
    uint8_t open, mode, reset;
    void* camera;
    int32_t slot;
    uint32_t keynav = 1;
    int16_t counters[COUNTERS];
    uint32_t prevheld;
    uint8_t mousecode[2];
    int32_t prevx, prevy;
    uint8_t padmode;                // the last input came from a pad
    // step counts how often the pending key has been taken, capped at 2, and lastms is the tick
    // count when the key changed or was last taken. Together they decide when the key is ready
    // again.
    uint32_t pending, prevkey, step, lastms;
    uint32_t current[FE_INPUTWORDS], latched[FE_INPUTWORDS];
};
Controls C;

FeSlotReader slotreader = CTRL_selectinput;

// Direction bits 4 and 8 exchanged, button bits 0 and 2 exchanged.
uint32_t frontbits(uint32_t w)
{
    // The four bits are cleared first and set again from w, so that a swap cannot see its own
    // result: 0x14 becomes 0x48.
    uint32_t out = w & ~(0x4u | 0x8u | 0x10u | 0x40u);
    if (w & 0x4)
        out |= 0x8;
    if (w & 0x8)
        out |= 0x4;
    if (w & 0x10)
        out |= 0x40;
    if (w & 0x40)
        out |= 0x10;
    return out;
}

// The auto-repeat of the held word: a new bit at once, then after 15
// polls, then every 5.
uint32_t autorepeat(uint32_t held)
{
    static const uint32_t BITS[COUNTERS] = {0x1,   0x2,   0x8,   0x4,    0x10,   0x20,   0x40,
                                            0x80,  0x100, 0x200, 0x400,  0x800,  0x1000, 0x2000};
    uint32_t out = 0;
    for (int i = 0; i < COUNTERS; i++) {
        const uint32_t bit = BITS[i];
        int16_t& c = C.counters[i];
        // A release zeroes the counter. While the bit stays held the counter falls by one a poll
        // from 15, so a bit first seen at poll 0 is given at polls 0, 15, 20, 25 and so on.
        if (!(held & bit)) {
            c = 0;
        } else if (!(C.prevheld & bit)) {
            out |= bit;
            c = FIRSTREPEAT;
        } else if (--c <= 0) {
            out |= bit;
            c = NEXTREPEAT;
        }
    }
    // Stored only after the loop, which needs the previous poll's word to tell a new press from a
    // held one.
    C.prevheld = held;
    return out;
}

int heldstate(int code)
{
    return code == 1 || code == 2;
}

void padread()
{
    const bool linked = svc_isnetgame() != 0;
    const bool match = svc_inmatch() != 0;
    uint32_t keyboard = 0;
    bool activity = false;
    // The keyboard's slot is merged into the menu pad only outside both a net game and a match;
    // otherwise the keyboard word stays 0.
    if (!linked && !match) {
        keyboard = slotreader(KEYBOARDSLOT) & PADBITS;
        activity = keyboard != 0;
    } else if (linked) {
        slotreader(CTRL_getpauseslot());
    }
    const uint32_t pad = slotreader(C.slot);
    const uint32_t machine = currentinput.machine;
    if (!linked && FE_getJoystickCount() == 0)
        activity = true;
    // Linked, the pad is the machines' shared record and every machine's
    // menus take it whole: a text entry open on one machine only (a chat
    // line opens the window where it arrives) must not make its menus
    // read another pad than the other's.  The typed keys are kept off the
    // shared record where they are typed (CTRL_keystext).
    const uint32_t raw = (!C.keynav && activity) ? pad & ~PADBITS : pad | keyboard;
    const uint32_t held = raw & PADBITS;
    const uint32_t rep = autorepeat(held);
    // Both halves go through the same bit exchange. A fresh press of slot bit 0x4 gives
    // 0x00080008, and on the next poll, still held, 0x00080000.
    C.current[3] = frontbits(rep) | frontbits(held) << 16;
    if (rep)
        C.padmode = 1;

    // The machine word packs x in bits 0-10, y in bits 11-20, the right button's code in bits
    // 21-23 and the left one's in bits 24-26.
    const int32_t x = (int32_t)(machine & 0x7FF), y = (int32_t)((machine >> 11) & 0x3FF);
    const int right = (int)((machine >> 21) & 7), left = (int)((machine >> 24) & 7);
    if (fehooks.mouseUpdate)
        fehooks.mouseUpdate(x, y, (heldstate(left) ? 1 : 0) | (heldstate(right) ? 2 : 0));
    if (x != C.prevx && y != C.prevy)
        C.padmode = 0;
    C.prevx = x;
    C.prevy = y;
    // A three-bit button code shrinks to one held bit here, set for codes 1 and 2. The full codes
    // are kept in mousecode, where the next poll overwrites whatever FE_setMouseCode stored.
    C.current[2] = (uint32_t)x | (uint32_t)y << 11 | (heldstate(right) ? 1u << 21 : 0) | (heldstate(left) ? 1u << 22 : 0);
    C.mousecode[0] = (uint8_t)left;
    C.mousecode[1] = (uint8_t)right;

    C.pending = pollkey();
    // Any change restarts the typematic delay, a change to no key included, so a key released and
    // pressed again across polls counts as new.
    if (C.pending != C.prevkey) {
        C.lastms = plat::tickcount();
        C.prevkey = C.pending;
        C.step = 0;
    }
}

void say(const char* name)
{
    logprintf(nullptr, 0, "%s\n", name);
}

} // namespace

int32_t FE_controlCommand(int command, void* pointer, int value)
{
    switch (command) {
    case 0:
        // Opening twice is harmless to the state: the mode, slot and pending key are set up only
        // on the way from closed to open.
        if (!C.open) {
            C.open = 1;
            C.mode = 0;
            C.mode = 1;
            C.keynav = 1;
            CTRL_keystext = 0;
            C.pending = C.prevkey = C.step = C.lastms = 0;
            C.slot = svc_inmatch() ? CTRL_getpauseslot() : 0;
        }
        return 0;
    case 1:
        C.open = 0;
        return 0;
    case 2:
        // Cleared before the mode is tested, so a poll in a mode other than 1 leaves a record of
        // zeros rather than the last input.
        memset(C.current, 0, sizeof C.current);
        if (C.mode == 1)
            padread();
        return 1;
    case 3:
        memcpy(C.latched, C.current, sizeof C.latched);
        return 1;
    case 4:
    case 5:
        // The buffer must have room for all eight words, 32 bytes. A null pointer copies nothing.
        if (pointer)
            memcpy(pointer, C.latched, sizeof C.latched);
        return 0;
    case 6:
        say("SET CAMERA CALLBACK");
        C.camera = pointer;
        return 0;
    case 7:
        C.mode = (uint8_t)value;
        return 0;
    case 8:
        return C.mode;
    case 9:
        say("RESET CONTROL");
        C.reset = 0;
        return 0;
    case 10: say("SET CONTROL"); return 0;
    case 11: say("GET CONTROL"); return 0;
    case 12: say("GET LOCAL HK"); return 0;
    case 13: say("GET GLOBAL HK"); return 0;
    case 14: say("GET HOT KEY MACHINE"); return 0;
    case 15: say("GET LOCAL TEST KEY"); return 0;
    default:
        return 0;
    }
}

int FE_keyReady()
{
    if (!C.pending)
        return 0;
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps past zero.
    const uint32_t since = plat::tickcount() - C.lastms;
    switch (C.step) {
    case 0: return 1;
    case 1: return since > KEYFIRST;
    default: return since > KEYNEXT;
    }
}

uint32_t FE_takeKey()
{
    if (!FE_keyReady())
        return 0;
    C.lastms = plat::tickcount();
    // The cap holds step at 2, where the 500 ms wait applies. The first take moves it to 1, with
    // the 1000 ms wait.
    C.step = std::min<uint32_t>(C.step + 1, 2);
    return C.pending;
}

void FE_dropKey()
{
    // prevkey keeps its value, so if the next poll reads the same key it is not taken as new and
    // goes on with its old step and time.
    C.pending = 0;
}

void FE_setKeyNavigation(int on)
{
    C.keynav = on ? 1 : 0;
    // The two flags are kept opposite: the keys either move the menus or go to the text entry.
    CTRL_keystext = on ? 0 : 1;
}

int FE_getKeyNavigation()
{
    return (int)C.keynav;
}

void FE_setControlSlot(int slot)
{
    C.slot = slot;
}

int FE_getControlSlot()
{
    return C.slot;
}

int FE_getMouseCode(int i)
{
    if ((i != 0 && i != 1) || !fehooks.mousePresent || !fehooks.mousePresent())
        return 0;
    return C.mousecode[i];
}

void FE_setMouseCode(int i, int value)
{
    if ((i == 0 || i == 1) && fehooks.mousePresent && fehooks.mousePresent())
        C.mousecode[i] = (uint8_t)value;
}

void FE_getMousePosition(int* x, int* y)
{
    // Read from the last poll, not from the latched record.
    if (x)
        *x = (int)(C.current[2] & 0x7FF);
    if (y)
        *y = (int)((C.current[2] >> 11) & 0x3FF);
}

uint32_t FE_mapSlotBits(uint32_t pad)
{
    uint32_t out = pad & 0x3;
    // When both sideways bits are set, 0x8 wins, so the result never holds both directions.
    if (pad & 0x8)
        out |= 0x4;
    else if (pad & 0x4)
        out |= 0x8;
    uint32_t buttons = (pad >> 4) & 0x3FF;
    const uint32_t b0 = buttons & 1, b2 = (buttons >> 2) & 1;
    // The exchange of buttons 0 and 2 is undone by the table's first and third entries: pad 0x10
    // becomes button bit 2, which maps back to 0x10. Pad bits 0x80, 0x100 and 0x200 map to 0 and
    // are dropped, while 0x400 becomes 0x200.
    buttons = (buttons & ~5u) | b2 | b0 << 2;
    static const uint32_t MAP[10] = {0x40, 0x20, 0x10, 0, 0, 0, 0x200, 0x400, 0x100, 0x80};
    for (int i = 0; i < 10; i++)
        if (buttons & (1u << i))
            out |= MAP[i];
    // Any of bits 14 to 21 sets the one extra-button bit.
    if (pad & 0x3FC000)
        out |= 1u << 31;
    return out;
}

uint32_t FE_readSlotPad(int slot)
{
    return FE_mapSlotBits(slotreader(slot));
}

int FE_getJoystickCount()
{
    return gamesettings.input ? gamesettings.input->joystickcount : 0;
}

void FE_clearMouse()
{
    if (gamesettings.input)
        gamesettings.input->ClearMouse();
}

void FE_setSlotReader(FeSlotReader reader)
{
    slotreader = reader ? reader : CTRL_selectinput;
}

void FE_resetControls()
{
    // The fresh record has key navigation on and mode 0, so polls give zeros until command 0 opens
    // the interface. The slot reader lives outside the record and is kept.
    C = Controls{};
    CTRL_keystext = 0;
}

uint32_t FE_peekKey()
{
    return FE_keyReady() ? C.pending : 0;
}

uint32_t FE_readKeyboardPad()
{
    return FE_mapSlotBits(slotreader(KEYBOARDSLOT));
}
