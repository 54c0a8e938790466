// Controller records: one of 20 per input device of a match, bound while
// assigned to one player, with the move recogniser that turns button
// gestures into commands and a queue of four commands that wait for the
// player's motion.  Polling, assignment and recognition land with the
// controller module.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

constexpr int CTL_RECORDS = 20;
constexpr int CTL_SLOTS = 8;        // gesture slots
constexpr int CTL_QUEUE = 4;
constexpr uint32_t CTL_BUTTONMASK = 0x3FE2FF0;

// Direction bits of a command word.
enum : uint32_t { DIR_POSX = 0x1, DIR_NEGX = 0x2, DIR_NEGZ = 0x4, DIR_POSZ = 0x8 };
// Buttons the match reads by name.
enum : uint32_t { BTN_SPRINT = 0x100 };

// options bits.
enum : uint32_t {
    CTLO_DPADSHOTS = 0x1,
    CTLO_AIMING = 0x2,
    CTLO_PLAYSTATE = 0x4,
    CTLO_SHOTATGOAL = 0x8,
    CTLO_RECEIVER = 0x10,
    CTLO_ASSIGNED = 0x20
};

// One gesture slot's state machine.
struct GestureSlot {
    int32_t state;                  // 0..12
    int32_t timer;                  // ticks in the state
    int32_t taps;
    int32_t gesture;                // the last gesture, -1 after a reset
    int32_t eventTimer;             // timer at the last gesture
    int32_t gestureTaps;            // taps at the last gesture
};

// What a slot hands back with its command.
struct GestureRecord {
    int32_t gesture;
    int32_t eventTimer;
    int32_t taps;
};

// A button layout slot: the mask of its buttons.
struct ButtonSlot {
    uint32_t mask;
    uint32_t unused[2];
};

// Command bytes indexed gesture x 8 + slot.
using CommandMap = uint8_t[16 * CTL_SLOTS];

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
};

extern ControllerRecord controllers[CTL_RECORDS];

// Every controller record back to its start, each knowing its index.
void ctl_resetall();
// Assigns a record to side 0, 1 or 2 (none); pairedFlag 0 gives it the
// pad shots unless the command file set them, optionBit is option 0x20.
// The third, fourth and sixth to ninth arguments are not read.
void ctl_assignteam(int record, int side, int zero, int kind, int pairedFlag, int one1, int one2, int b6, int one3,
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
// Hands the team's `n`th controller to the player.
void ctl_switchto(PlayerRecord* player, uint32_t n);
// Human controllers of the team move to its players nearest the ball.
void ctl_switchnearest(struct TeamRecord* team);
// Moves the controller of `from` to its team-mate `to`, when `from` has one
// and `to` has none.
void ctl_handover(PlayerRecord* from, PlayerRecord* to);
// Gives an uncontrolled player the controller of its controlled team-mate
// farthest from it (never the excluded one).
void ctl_takefromfarthest(PlayerRecord* player, PlayerRecord* excluded);
// The stick as a vector of length stickLength x scale along its raw angle;
// (0, 0) when the stick is centred.
void ctl_stickvector(const ControllerRecord* controller, int32_t scale, int32_t* x, int32_t* z);
