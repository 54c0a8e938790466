// Controller slots and input records.  A linked game has up to four
// machines with up to four pads each: slot = machine x 4 + pad.  The timer
// thread's poll builds this machine's input record; the game thread takes
// every machine's record once a step and reads the slots from it.
#pragma once
#include <atomic>
#include <cstdint>

#include "system/pad.h"

constexpr int CTRL_MACHINES = 4;
constexpr int CTRL_PADS = 4;
constexpr int CTRL_SLOTS = 16;
constexpr int CTRL_RECORDS = 20;   // the match engine's controller records
constexpr int CTRL_ESCAPE = 27;
constexpr int CTRL_MOUSEW = 640, CTRL_MOUSEH = 480;
enum : uint8_t { TEAM_HOME = 0, TEAM_AWAY = 1, TEAM_NONE = 2 };

// One machine's input as the network session carries it.
#pragma pack(push, 1)
struct InputRecord {
    uint32_t machine;          // mouse x 0-10, y 11-20, buttons 21-26, bits 27-28
    uint32_t pads[CTRL_PADS];  // PadWords of pads 0..3
};
#pragma pack(pop)
static_assert(sizeof(InputRecord) == 20, "input record is 20 bytes on the wire");
constexpr int CTRL_NETELEMENT = 24;   // the session's element per machine
constexpr int CTRL_NETPACKET = 104;   // the combined input packet
constexpr int CTRL_NETSLOTS = 4;      // where its elements start

struct ControllerSlots {
    uint8_t team[CTRL_SLOTS];
    uint8_t padicon[CTRL_SLOTS];
    uint8_t localside[CTRL_PADS];
    int32_t padtype[CTRL_PADS];
    int32_t pauseslot;
    int32_t mousex, mousey;
    int32_t freeze;             // set by the front end while its screen runs in a match
};
extern ControllerSlots ctrlslots;

// The copy of one slot the menus and the front end read.
struct CurrentInput {
    uint32_t machine;   // machine word bits 0-26
    uint32_t pad;       // pad bits 0-13
    uint8_t extra;
};
extern CurrentInput currentinput;

// Back to the start state: no teams, icons by pad number, mouse centred.
void CTRL_reset();

// The input pause: while it is nonzero the match input exchange does
// nothing (both return 1 at once); the custom team transfers set it.
extern std::atomic<uint32_t> CTRL_inputpause;   // read on the match timer thread too

// Keys typed as text: while it is nonzero (the front end's text entry has
// the keys) a linked game's record goes out, outside a match, without the
// keyboard's pad bits, nor with those of keys typed then until they are let
// go, so a line typed on one machine (its letters, its Return) is no press
// on the menus the other machines read from this one's pads.
extern std::atomic<uint32_t> CTRL_keystext;
int CTRL_pollinput();
int CTRL_receiveinput();
uint32_t CTRL_selectinput(int slot);
uint32_t CTRL_getinput(int slot);
int CTRL_findpause();
int CTRL_pausekey(int slot);
int CTRL_getpauseslot();
int CTRL_getmachine();
int CTRL_islocal(int slot);
void CTRL_setteam(int slot, int team);
int CTRL_getteam(int slot);
// The first slot with the team; -1 when none has it.
int CTRL_findteam(int team);
void CTRL_setpadicon(int slot, int icon);
int CTRL_getpadicon(int slot);
void CTRL_setlocalside(int pad, int side);
void CTRL_copylocalsides();
void CTRL_setpadtype(int pad, int type);
void CTRL_setfreeze(int on);

// A copy of a machine's record in the input table, and of the local record.
InputRecord CTRL_record(int machine);
InputRecord CTRL_localrecord();

void SESSION_assigncontrollers();
void SESSION_resetcontrols();
