// Controller records: one of 20 per input device of a match, bound while
// assigned to one player.  Every tick each bound record reads its device
// through the hooks the session installs, turns the stick or pad into one
// of eight directions, keeps button edges and hold time, chooses the move
// context, runs the gesture recogniser and hands the commands on, with a
// queue of four for commands that wait for the player's motion.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;
struct TeamRecord;

constexpr int CTL_RECORDS = 20;
constexpr int CTL_SLOTS = 8;        // gesture slots
constexpr int CTL_QUEUE = 4;
constexpr int CTL_CONTEXTS = 14;
constexpr int CTL_TYPES = 9;
constexpr int CTL_GESTURES = 16;
constexpr uint32_t CTL_BUTTONMASK = 0x3FE2FF0;
constexpr uint32_t CTL_DIRMASK = 0xF;
constexpr int32_t CTL_HOLDLIMIT = 250;

// Direction bits of a command word.
enum : uint32_t { DIR_POSX = 0x1, DIR_NEGX = 0x2, DIR_NEGZ = 0x4, DIR_POSZ = 0x8 };
// Buttons the match reads by name.
enum : uint32_t {
    BTN_AIM = 0x10,
    BTN_SPRINT = 0x100,
    BTN_FORMATION = 0x200,
    BTN_AIMLEFT = 0x400,
    BTN_AIMRIGHT = 0x800
};

// options bits.
enum : uint32_t {
    CTLO_DPADSHOTS = 0x1,
    CTLO_AIMING = 0x2,
    CTLO_PLAYSTATE = 0x4,
    CTLO_SHOTATGOAL = 0x8,
    CTLO_RECEIVER = 0x10,
    CTLO_ASSIGNED = 0x20
};

// What a slot hands back with its command: the gesture, the slot timer at
// the gesture and the taps counted then.
struct GestureRecord {
    int32_t gesture;
    int32_t eventTimer;
    int32_t taps;
};

// One gesture slot's state machine; `last` is the record it hands back.
struct GestureSlot {
    int32_t state;                  // 0..12
    int32_t timer;                  // ticks in the state
    int32_t taps;
    GestureRecord last;             // gesture -1 after a reset
};

// A button layout slot: the mask of its buttons.
struct ButtonSlot {
    uint32_t mask;
    uint32_t unused[2];
};

// Command bytes indexed gesture x 8 + slot.
using CommandMap = uint8_t[CTL_GESTURES * CTL_SLOTS];

struct ContextEntry {
    int32_t slotCount;
    const uint8_t* map;             // a CommandMap
    uint8_t context;
};

struct RecogniserBlock {
    uint8_t result;                 // the command recognised this tick, 0 none
    GestureSlot slots[CTL_SLOTS];
    const ButtonSlot* layout;       // the type's eight slots
    const ContextEntry* context;    // null: no gesture commands
};

struct QueuedCommand {
    uint8_t command;
    GestureRecord gesture;
};

struct ControllerRecord {
    int32_t index;                  // 0..19; the device number the hooks get
    int32_t dirCode;                // 0..8 of the command word
    int32_t padDirCode;             // of the raw pad word
    int32_t type;                   // 0..8
    int32_t dirX, dirZ;
    int32_t padDirX, padDirZ;
    int32_t stickX, stickZ;         // -80..80
    Fixed stickLength;
    int16_t stickAngle;             // relative to the camera
    int16_t stickRawAngle;
    int32_t analogue;
    int32_t holdTicks;
    uint32_t command;
    uint32_t pad;
    uint32_t pressed, released;
    RecogniserBlock recogniser;
    QueuedCommand queue[CTL_QUEUE];
    int32_t queueCount;
    int32_t queuedWhileBusy;
    PlayerRecord* player;           // null: controls nobody
    int32_t switchLock;             // tick before which the controller stays; -1 after a reset
    int32_t lockSpare;              // -1 after a reset
    uint32_t options;
    int32_t aimSide;                // 1 or 2 while the aiming flag is set
};

extern ControllerRecord controllers[CTL_RECORDS];
// The DPADSHOTS setting, -1 when not given.
extern int32_t DpadShots;

// The session's device readers.  The analogue hook gives the stick's
// deflection (Fixed, 1.0 full), its angle and the camera's angle.
using CtlButtonHook = uint32_t (*)(int device);
using CtlAnalogueHook = void (*)(int device, Fixed* length, int32_t* angle, int32_t* cameraAngle);
using CtlPadEventHook = int (*)(int device, int a, int angle, int b);
// Null keeps the current hook.
void ctl_setbuttonhook(CtlButtonHook hook);
void ctl_setanaloghook(CtlAnalogueHook hook);
void ctl_setpadeventhook(CtlPadEventHook hook);
int ctl_padevent(const ControllerRecord* record, int a, int angle, int b);
void ctl_setdpadshots(int32_t value);
void ctl_settype(int record, int type);

// Direction code 0..8 of a word's direction bits and its unit step.
int ctl_dircode(uint32_t word, int32_t* dx, int32_t* dz);
// The phase-1 remap of direction bits by camera quadrant 0..3.
uint32_t ctl_quadrantremap(uint32_t dirs, int quadrant);

// Every controller record back to its start, each knowing its index.
void ctl_resetall();
// Assigns the record to side 0 or 1, or to nobody (2).  The arguments in
// third, fourth and sixth to ninth place are the session's and not read.
void ctl_assignteam(int record, int side, int a3, int a4, int pairedFlag, int a6, int a7, int a8, int a9,
                    int optionBit);
// Every record cleared, each keeping its index (the shell, when it sets
// the joystick types).
void ctl_clearall();
// A record's type (0 for a record out of range) and its controlled-player
// link cleared.
int ctl_gettype(int record);
void ctl_clearlink(int record);
// Reads every assigned controller and runs its commands, once a tick.
void ctl_pollall();
void ctl_poll(ControllerRecord* record, int32_t ticks);
// Exchanges the controllers of two controlled players.
void ctl_swap(PlayerRecord* a, PlayerRecord* b);
// Hands the team's `n`th human controller (in record order) to the player.
void ctl_switchto(PlayerRecord* player, uint32_t n);
// Every controller moves to its team's player nearest the ball.
void ctl_switchallnearest();
// Human controllers of the team move to its players nearest the ball.
void ctl_switchnearest(TeamRecord* team);
// Moves the controller of `from` to its team-mate `to`, when `from` has one
// and `to` has none.
void ctl_handover(PlayerRecord* from, PlayerRecord* to);
// Gives an uncontrolled player the controller of its controlled team-mate
// farthest from it (never the excluded one).
void ctl_takefromfarthest(PlayerRecord* player, PlayerRecord* excluded);
// The stick as a vector of length stickLength x scale along its raw angle;
// (0, 0) when the stick is centred.
void ctl_stickvector(const ControllerRecord* controller, int32_t scale, int32_t* x, int32_t* z);

// Move recognition.
// The type's layout and the context's entry, every slot back to its start.
void ctl_setconfig(RecogniserBlock* block, int context, int type);
// Switches the record's context; -1 clears it.
void ctl_setcontext(ControllerRecord* record, int context);
// The context number of the record, -1 for none.
int ctl_contextof(const ControllerRecord* record);
// The direct button triggers and the context for a controlled player.
void ctl_choosecontext(PlayerRecord* player);
// Advances every slot; the first slot's command (0 none) and its gesture
// record.
uint8_t ctl_recognise(RecogniserBlock* block, int32_t ticks, uint32_t buttons, GestureRecord** gesture);
// The command of a gesture on a slot in a context for a type (0 none).
uint8_t ctl_mapcommand(int type, int context, int gesture, int slot);
// The keep mask of a context change.
uint8_t ctl_changemask(int from, int to);
// The type's button mask for a slot.
uint32_t ctl_slotmask(int type, int slot);

// Heads-up: the kick gauge of the ball's owner (or last owner) when a
// human controls him; the sprint left of a record's player, in percent.
PlayerRecord* ctl_ownergauge(int32_t* value);
PlayerRecord* ctl_sprintpercent(int index, int32_t* value);
