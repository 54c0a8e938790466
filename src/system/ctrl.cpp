// Controller slots, the input poll and the step-side input table.
#include "system/ctrl.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "system/dinput.h"
#include "system/inputsvc.h"
#include "system/pace.h"
#include "system/settings.h"

// Gathers joystick, mouse and keyboard state into one record per poll and serves it to the step by
// slot. Outside a linked game CTRL_pollinput stores the record straight into entry 0 of the table;
// in a linked game it sends the record, and CTRL_receiveinput fills the table from the combined
// packet. Slot readers take entry slot / 4 and, within it, pad slot % 4. Teams, icons, the mouse
// position and the freeze flag live in ctrlslots between polls. The SESSION functions hand slots
// that have a team to the match engine through inputservices, whose entries may be null.
ControllerSlots ctrlslots;
CurrentInput currentinput;

namespace {

// The poll runs on the timer thread and the step reads on the game thread:
// records are copied whole under this lock.
std::mutex tablelock;
// In a linked game the poll leaves this table alone, so even this machine's own pads are read back
// from the received packet.
InputRecord inputtable[CTRL_MACHINES];
InputRecord localrecord;

bool validslot(int slot) { return slot >= 0 && slot < CTRL_SLOTS; }

// Does no range check: callers must pass 0 to CTRL_MACHINES - 1. Returning a copy lets them test
// several words of one record without holding the lock.
InputRecord record(int machine)
{
    std::lock_guard<std::mutex> l(tablelock);
    return inputtable[machine];
}

// Button 8 and 9 change places unless both are down.
uint32_t swap89(uint32_t w)
{
    const uint32_t b8 = PAD_button(8), b9 = PAD_button(9);
    const uint32_t both = w & (b8 | b9);
    // With exactly one of the two down, the XOR clears it and sets the other; with neither down
    // the word is left alone.
    if (both == b8 || both == b9)
        w ^= b8 | b9;
    return w;
}

void assignteam(int record, int side, int kind, uint32_t options)
{
    if (!inputservices.ctl_assignteam)
        return;
    const int b4 = (options >> 4) & 1, b5 = (options >> 5) & 1, b6 = (options >> 6) & 1;
    // The bits go in the order 4, 6, 5. Options 0x50 give b4 = 1, b6 = 1, b5 = 0, so the last six
    // arguments are 1, 1, 1, 1, 1, 0.
    inputservices.ctl_assignteam(record, side, 0, kind, b4, 1, 1, b6, 1, b5);
}

void clearlink(int record)
{
    if (inputservices.ctl_clearlink)
        inputservices.ctl_clearlink(record);
}

// Takes the value GetJoystickType returns. A -1 falls to the default 7, the same kind
// SESSION_assigncontrollers gives a slot of another machine.
int devicekind(int type)
{
    switch (type) {
    case 2: return 3;
    case 4: return 4;
    case 6: return 8;
    case 8: return 5;
    default: return 7;
    }
}

// The keyboard's pad bits typed as text stay out of the record until their
// keys are let go: the Return that ends a line is still down the moment the
// text entry gives the keys back.
PadWord typedkeys;

PadWord untyped(PadWord kb, bool text)
{
    // Leaving the linked menus forgets the held-back keys, so a key still down counts at once.
    if (!text) {
        typedkeys = 0;
        return kb;
    }
    if (CTRL_keystext)
        typedkeys |= kb & 0x3FFF;
    // A released key drops out here, so its next press passes. With bit 4 typed and still down
    // after the text entry ends, typedkeys stays 0x10 and hides it until the first poll without
    // it.
    typedkeys &= kb;
    const PadWord left = kb & 0x3FFF & ~typedkeys;
    // When no pad bit is left, bits 14-23 go too; otherwise the typed key would still reach the
    // record through the bits 16-23 that the poll copies.
    return left ? (kb & ~0x3FFFu) | left : kb & 0xFF000000u;
}

// Runs the reset during static initialisation: zeroed slots would read as TEAM_HOME, not as empty.
struct SlotsInit {
    SlotsInit() { CTRL_reset(); }
} slotsinit;

} // namespace

void CTRL_reset()
{
    ControllerSlots& s = ctrlslots;
    s = ControllerSlots{};
    for (int i = 0; i < CTRL_SLOTS; i++) {
        s.team[i] = TEAM_NONE;
        s.padicon[i] = uint8_t(i % CTRL_PADS);
    }
    for (int p = 0; p < CTRL_PADS; p++)
        s.localside[p] = TEAM_NONE;
    s.mousex = CTRL_MOUSEW / 2;
    s.mousey = CTRL_MOUSEH / 2;
    currentinput = CurrentInput{};
    typedkeys = 0;
    std::lock_guard<std::mutex> l(tablelock);
    memset(inputtable, 0, sizeof inputtable);
    memset(&localrecord, 0, sizeof localrecord);
}

std::atomic<uint32_t> CTRL_inputpause;
std::atomic<uint32_t> CTRL_keystext;

int CTRL_pollinput()
{
    ControllerSlots& s = ctrlslots;
    // Paused or frozen, the table keeps its last records and the caller sees the same 1 as after a
    // normal poll.
    if (s.freeze || CTRL_inputpause)
        return 1;
    PACE_catchupinput();
    InputRecord r = {};
    int dx = 0, dy = 0, buttons = 0;
    if (!PAD_readmouse(&dx, &dy, &buttons))
        dx = dy = buttons = 0;
    PAD_updatekeyboard();

    // The device gives relative motion, so the position is summed here and held inside 640 x 480.
    // That also keeps x within 11 bits and y within 10 for the packing below.
    s.mousex = std::clamp(s.mousex + dx, 0, CTRL_MOUSEW - 1);
    s.mousey = std::clamp(s.mousey + dy, 0, CTRL_MOUSEH - 1);
    r.machine = uint32_t(s.mousex) | uint32_t(s.mousey) << 11 | (uint32_t(buttons) & 0x3F) << 21;
    // In a linked game this machine's view side travels with its pads, so
    // every machine turns them the same way (each camera looks its own way).
    if (svc_isnetgame())
        r.machine |= (uint32_t(svc_viewside()) & 3) << 27;

    PadWord kb = 0;
    PAD_readkeyboard(0, &kb);

    const int joysticks = std::clamp(svc_joystickcount(), 0, CTRL_PADS);
    const int first = CTRL_getmachine() * CTRL_PADS;
    for (int n = 0; n < joysticks; n++) {
        PadWord w = r.pads[n];
        PAD_readjoystick(n, &w);
        if (svc_ctlgettype(n) == 7)
            w = swap89(w);
        // The keyboard's pause reaches every pad that plays.
        if ((kb & PAD_PAUSE) && s.team[first + n] != TEAM_NONE)
            w |= PAD_PAUSE;
        // Bits 14-21 are cleared on joystick pads, because in the record they carry the keyboard's
        // bits 16-23.
        r.pads[n] = w & ~0x3FC000u;
    }
    const bool linked = svc_isnetgame() != 0;
    kb = untyped(kb, linked && !svc_inmatch());
    // The keyboard shares pad 0 when there is no joystick and otherwise goes to pad 3, merged with
    // a fourth joystick if there is one.
    PadWord& kp = r.pads[joysticks == 0 ? 0 : 3];
    kp |= kb & 0x3FFF;
    kp = (kp & ~0x3FC000u) | ((kb >> 16) & 0xFF) << 14;

    {
        std::lock_guard<std::mutex> l(tablelock);
        localrecord = r;
        if (!linked)
            inputtable[0] = r;
    }
    // Sent after the lock is released, so readers of the table do not wait for the session.
    if (linked)
        svc_command(22, &r, 0);
    return 1;
}

int CTRL_receiveinput()
{
    if (ctrlslots.freeze || CTRL_inputpause)
        return 1;
    if (!svc_isnetgame())
        return 1;
    // The whole combined packet; machine m's element at 4 + 24 m.  Only the
    // machines in the game (command 13) are taken, wherever they sit.
    uint8_t buffer[CTRL_NETPACKET] = {};
    // On failure the table is untouched, and the step would read the previous records again.
    if (!svc_command(23, buffer, 0))
        return 0;
    bool present[CTRL_MACHINES];
    for (int m = 0; m < CTRL_MACHINES; m++)
        present[m] = svc_command(13, nullptr, m) != 0;
    std::lock_guard<std::mutex> l(tablelock);
    // Copies 20 of each element's 24 bytes; machine 2 starts at 4 + 48 = 52. An absent machine's
    // entry keeps what it held.
    for (int m = 0; m < CTRL_MACHINES; m++)
        if (present[m])
            memcpy(&inputtable[m], buffer + CTRL_NETSLOTS + m * CTRL_NETELEMENT, sizeof(InputRecord));
    return 1;
}

// Fills currentinput from the slot and returns the raw pad word. A bad slot returns 0 and leaves
// currentinput as it was.
uint32_t CTRL_selectinput(int slot)
{
    if (!validslot(slot))
        return 0;
    const InputRecord r = record(slot / CTRL_PADS);
    const uint32_t pad = r.pads[slot % CTRL_PADS];
    currentinput.pad = pad & 0x3FFF;
    currentinput.machine = r.machine & 0x7FFFFFF;
    currentinput.extra = uint8_t(pad >> 14);
    return pad;
}

uint32_t CTRL_getinput(int slot)
{
    if (!validslot(slot))
        return 0;
    // Outside a linked game only machine 0 has a record: slots 0-3.
    const InputRecord r = record(slot / CTRL_PADS);
    const uint32_t pad = r.pads[slot % CTRL_PADS];
    // A linked game's record carries its machine's view side.
    const uint32_t own = svc_isnetgame() ? 0 : uint32_t(svc_viewside()) & 3;
    const uint32_t side = own | ((r.machine >> 27) & 3);
    // Result: pad bits 0-13, view side 14-15, and the keyboard bits moved from 14-21 back to
    // 16-23.
    return (pad & 0x3FFF) | side << 14 | ((pad >> 14) & 0xFF) << 16;
}

// The lowest slot with pause down wins and is remembered for CTRL_getpauseslot; when none is found
// the earlier slot stays.
int CTRL_findpause()
{
    for (int m = 0; m < CTRL_MACHINES; m++) {
        const InputRecord r = record(m);
        for (int p = 0; p < CTRL_PADS; p++)
            if (r.pads[p] & PAD_PAUSE) {
                ctrlslots.pauseslot = m * CTRL_PADS + p;
                return CTRL_ESCAPE;
            }
    }
    return 0;
}

int CTRL_pausekey(int slot)
{
    if (!validslot(slot))
        return 0;
    const InputRecord r = record(slot / CTRL_PADS);
    // Pad 3 counts for its whole machine, since the keyboard lands there once a joystick is
    // attached.
    return ((r.pads[slot % CTRL_PADS] | r.pads[3]) & PAD_PAUSE) ? CTRL_ESCAPE : 0;
}

int CTRL_getpauseslot() { return ctrlslots.pauseslot; }

int CTRL_getmachine() { return svc_isnetgame() ? std::clamp(svc_machine(), 0, CTRL_MACHINES - 1) : 0; }

int CTRL_islocal(int slot) { return validslot(slot) && slot / CTRL_PADS == svc_machine(); }

void CTRL_setteam(int slot, int team)
{
    if (validslot(slot))
        ctrlslots.team[slot] = uint8_t(team);
}

int CTRL_getteam(int slot) { return validslot(slot) ? ctrlslots.team[slot] : (int)TEAM_NONE; }

int CTRL_findteam(int team)
{
    for (int i = 0; i < CTRL_SLOTS; i++)
        if (ctrlslots.team[i] == team)
            return i;
    return -1;
}

void CTRL_setpadicon(int slot, int icon)
{
    if (validslot(slot))
        ctrlslots.padicon[slot] = uint8_t(icon);
}

int CTRL_getpadicon(int slot) { return validslot(slot) ? ctrlslots.padicon[slot] : 0; }

void CTRL_setlocalside(int pad, int side)
{
    if (pad >= 0 && pad < CTRL_PADS && side >= 0 && side <= TEAM_NONE)
        ctrlslots.localside[pad] = uint8_t(side);
}

// A side of TEAM_NONE means no choice and leaves the slot's team alone.
void CTRL_copylocalsides()
{
    const int first = CTRL_getmachine() * CTRL_PADS;
    for (int p = 0; p < CTRL_PADS; p++)
        if (ctrlslots.localside[p] != TEAM_NONE)
            ctrlslots.team[first + p] = ctrlslots.localside[p];
}

void CTRL_setpadtype(int pad, int type)
{
    if (pad >= 0 && pad < CTRL_PADS)
        ctrlslots.padtype[pad] = type;
}

void CTRL_setfreeze(int on) { ctrlslots.freeze = on; }

InputRecord CTRL_record(int machine)
{
    return machine >= 0 && machine < CTRL_MACHINES ? record(machine) : InputRecord{};
}

InputRecord CTRL_localrecord()
{
    std::lock_guard<std::mutex> l(tablelock);
    return localrecord;
}

// Empties all 20 records, then binds slots with a team in slot order up to the limit. Training
// takes just the first such slot; in other modes a fifth is left out.
void SESSION_assigncontrollers()
{
    const uint32_t options = svc_matchoptions();
    for (int r = 0; r < CTRL_RECORDS; r++)
        assignteam(r, TEAM_NONE, 0, options);

    const bool training = gamesettings.gamemode == GAMEMODE_TRAINING ||
                          gamesettings.gamemode == GAMEMODE_TRAINING_PK;
    const int limit = training ? 1 : 4;
    const int machine = CTRL_getmachine();
    int bound = 0;
    for (int slot = 0; slot < CTRL_SLOTS && bound < limit; slot++) {
        const int team = ctrlslots.team[slot];
        if (team == TEAM_NONE)
            continue;
        int kind = 7;
        if (slot / CTRL_PADS == machine) {
            const int pad = slot % CTRL_PADS;
            const int type = gamesettings.input ? gamesettings.input->GetJoystickType(pad) : -1;
            CTRL_setpadtype(pad, type);
            kind = devicekind(type);
        }
        assignteam(slot, team, kind, options);
        bound++;
    }
    if (inputservices.team_listcontrolled)
        inputservices.team_listcontrolled();
}

// Moves this machine's teams and icons down to slots 0-3, empties the rest and binds again.
// Machine 2's slots 8-11 become 0-3, where CTRL_getmachine places local pads once the game is no
// longer linked.
void SESSION_resetcontrols()
{
    if (inputservices.team_clearcontrolled)
        inputservices.team_clearcontrolled();
    uint8_t team[CTRL_PADS], icon[CTRL_PADS];
    int found = 0;
    for (int slot = 0; slot < CTRL_SLOTS && found < CTRL_PADS; slot++)
        if (CTRL_islocal(slot)) {
            team[found] = ctrlslots.team[slot];
            icon[found] = ctrlslots.padicon[slot];
            found++;
        }
    for (int i = 0; i < found; i++) {
        ctrlslots.team[i] = team[i];
        ctrlslots.padicon[i] = icon[i];
    }
    for (int r = 0; r < CTRL_PADS; r++)
        clearlink(r);
    for (int slot = CTRL_PADS; slot < CTRL_SLOTS; slot++) {
        ctrlslots.team[slot] = TEAM_NONE;
        clearlink(slot);
    }
    SESSION_assigncontrollers();
}
