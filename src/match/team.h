// The two team records and the 22 player records of a match: team 0 owns
// players 0..10, team 1 players 11..21.  A record stands for one place in
// its team's list; substitutions swap the squad member behind it.  Here:
// setting the records up for a game and for each period, the team's ends,
// its goalkeeper and the goalkeeper's handling rule.
#pragma once
#include <cstdint>

#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"
#include "match/bact.h"
#include "match/form.h"
#include "match/loco.h"
#include "match/seq.h"

struct ControllerRecord;
struct PlayerRatings;
struct PlayerRecord;
struct TeamRecord;

using PlayerStateFn = void (*)(PlayerRecord* player);

constexpr int TEAM_PLAYERS = 11;
constexpr int MATCH_PLAYERS = 22;

// TeamRecord flags.
enum : uint32_t { TEAMF_ATTACKING = 0x2, TEAMF_DEEP = 0x100, TEAMF_BREAK = 0x200 };

// PlayerRecord flags.
enum : uint32_t {
    PLF_ONGROUND = 0x1,
    PLF_EXCLUDED = 0x2,
    PLF_WALL = 0x4,
    PLF_STATE10 = 0x10,
    PLF_STATE20 = 0x20,
    PLF_LOCKED = 0x40,
    PLF_TEAMWIDE = 0x80,
    PLF_STATE100 = 0x100,
    PLF_INTERRUPTIBLE = 0x200,
    PLF_IDLE8000 = 0x8000,
    PLF_AIMING = 0x20000,
    PLF_PASSPENDING = 0x800000,
    PLF_GAINED = 0x1000000
};

struct TeamRecord {
    uint32_t index;                 // 0 or 1
    uint32_t end;                   // own goal: 0 at -z, 1 at +z
    TeamRecord* opponent;
    TeamSheet sheet;
    PlayerRecord* players[TEAM_PLAYERS];    // the first playerCount are on the pitch
    PlayerRecord* ballPlayer;
    PlayerRecord* breakPlayer;
    PlayerRecord* restartTaker;
    PlayerRecord* deepestPlayer;
    PlayerRecord* frontPlayer;
    PlayerRecord* nearestToBall;
    PlayerRecord* nearestUpright;
    PlayerRecord* chaser;
    PlayerRecord* challenger;
    PlayerRecord* callPlayer;
    PlayerRecord* support;
    PlayerRecord* keeperWithBall;
    PlayerRecord* fixedMarker;
    PlayerRecord* fixedMarked;
    PlayerRecord* swapPartner;
    PlayerRecord* humanPlayers[3];
    uint32_t aiLevel[3];
    uint32_t commandWord;
    uint32_t handlingBarred;
    uint32_t style;                 // 0..4
    int32_t cpuFormation;           // 0..14
    uint32_t attackMode;            // 0..2
    int32_t lineDepthA, lineDepthB;
    PlayerRecord* orderedPlayers[FORM_SLOTS];
    PitchPoint supportSpots[11];
    uint8_t links[FORM_SLOTS][4];   // partner indices, 255 none
    PitchPoint spots[4];
    uint32_t callTimer;
    uint32_t callKind;
    uint32_t playerCount;
    uint32_t humanCount;
    uint32_t markCount;
    uint32_t defenceCount, midfieldCount;
    uint32_t goalSideCount, upfieldCount, freeDefenders;
    uint32_t injuredCount;
    uint32_t injuredPending;
    uint32_t switchCount;
    int32_t tacticMode;
    int32_t tacticTicks;
    uint32_t tacticWordA, tacticWordB, tacticWordC, tacticWordD, tacticWordE;
    PlayerRecord* tacticPlayerA;
    PlayerRecord* tacticPlayerB;
    uint32_t tacticCount;
    uint32_t tacticFlags;
    uint32_t tacticRequest;
    uint32_t commandTimer;
    uint32_t flags;
    uint8_t ctlRotation;
    PlayerRecord* sprintPlayer;
    uint32_t thinkParity;           // flips on each of the team's thinking turns
};

struct PlayerRecord {
    uint32_t index;                 // place 0..10 in the team's list
    uint32_t sheetSlot;
    uint32_t slot;                  // formation slot 0..16; 0 the goalkeeper
    uint32_t roleSlot;
    uint32_t baseSlot;
    uint32_t supportRole;
    uint32_t lineB;                 // line of slot: 0 keeper, 1 slot 1, 2 defence, 3 midfield, 4 attack
    uint32_t line;                  // line of roleSlot
    TeamRecord* team;
    PlayerView* view;
    PlayerRatings* ratings;
    PlayerStateFn stateHandler;
    RoleFunc roleFunc;
    ControllerRecord* controller;   // null: computer-controlled
    uint32_t ctlWordA;
    uint32_t ctlWordB;
    uint32_t prevState;
    uint32_t state;
    uint32_t stateWord0, stateWord1;
    uint32_t stateTicks;
    uint32_t stateArgA, stateArgB;
    int32_t thinkDelay;
    MotionControl motion;
    SteeringBlock steer;            // x, y, z: the player's position
    BallAction action;
    int16_t intent;                 // -1 none
    int16_t intentArg;
    uint32_t intentValue;
    int32_t lastTurnDir;            // 5689 none
    int32_t lastTurnKind;
    void* decisionA;
    uint32_t decisionTicks;
    uint32_t decisionB;
    PitchPoint spacePoint;
    PitchPoint* supportPoint;
    uint32_t playWordA, playWordB;
    uint32_t playWordC;
    uint32_t playFlags;
    int32_t depth;
    uint32_t flags;
    int32_t offsideMark;
    uint32_t moveResult;
    PlayerRecord* markTarget;
    PlayerRecord* markRecord;
    PlayerRecord* markLink;
    uint32_t markTimer;
    uint32_t heldStill;
    int32_t dispossessedUntil;
    // The motion script: the list playing, the ticks and plays of the
    // current entry (low and high halves), and index, count and state bits.
    const uint32_t* script;
    uint32_t scriptCounters;
    uint32_t scriptPosition;
};

extern TeamRecord matchteams[2];
extern PlayerRecord matchplayers[MATCH_PLAYERS];

// The record's number 0..21 (team x 11 + list place), -1 for a pointer
// that is not one of the 22 (compared as numbers: a pointer into another
// array is simply not found).
inline int team_playernumber(const PlayerRecord* player)
{
    uintptr_t base = reinterpret_cast<uintptr_t>(matchplayers), p = reinterpret_cast<uintptr_t>(player);
    if (p < base || p - base >= sizeof matchplayers || (p - base) % sizeof(PlayerRecord) != 0)
        return -1;
    return (int)((p - base) / sizeof(PlayerRecord));
}
// The player's team index 0 or 1 (from its place among the 22).
int team_indexof(const PlayerRecord* player);
// Both teams list their human-controlled players in squad order (the
// first three; the count is all of them), or forget them, each listed
// player losing his controller link.
void team_listcontrolled();
void team_clearcontrolled();

// The line of a formation slot: 0 goalkeeper, 1 slot 1, 2 defence (2..6),
// 3 midfield (7..11), 4 attack (12..16); 255 for a slot off the pitch.
uint32_t team_slotline(uint32_t slot);

// Clears the 22 player records and binds them to their teams' lists.
void team_initall();
// Sets team 0 or 1 up for a game from its match team set-up, with
// `onPitch` players on the pitch (0..11).
void team_init(int team, int onPitch);
// Gives the team its end for a period and places its players.
void team_setends(TeamRecord* team, uint32_t end);
// The team (0 or 1) whose own goal is not in the half containing z.
int team_atend(int32_t z);
// The team's goalkeeper on the pitch, or null (after the too-few-players
// check, outside training).
PlayerRecord* team_goalkeeper(TeamRecord* team);
// The on-pitch player of the squad index, or null.
PlayerRecord* team_playerbyid(TeamRecord* team, int squadIndex);
// Advances the on-pitch players' motions as scene actors.
void team_resetsteering(TeamRecord* team);
// Keeps the goalkeeper's handling rule when `player` gains (1) or releases
// (0) the ball.
void team_setkeeperball(PlayerRecord* player, int gained);
// Rebuilds the team's ordered players and support links.
void team_buildlinks(TeamRecord* team);
