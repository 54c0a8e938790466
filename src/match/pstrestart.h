// The scripted sequences of a dead ball: the takers of kick-offs, throw-ins,
// corners, free kicks, goal kicks, penalties and shoot-out kicks walk to the
// ball, wait for the camera, the referee and a human's aim and kick; the
// kick-off partner and the wall line up; a substituted player walks off.
// Fixed motion scripts give the takers' run-ups and the wall's fidgets.
#pragma once
#include <cstdint>

#include "match/fx.h"
#include "match/seq.h"

struct PlayerRecord;

// Script entry bits: sequence id, back to the first entry after this one,
// the final entry (played without a callback), duration mode and the amount
// (ticks in duration mode, else plays).
enum : uint32_t { SCRIPT_IDMASK = 0x7FF, SCRIPT_LOOP = 1u << 11, SCRIPT_FINAL = 1u << 12, SCRIPT_DURATION = 1u << 16 };
constexpr int SCRIPT_AMOUNTSHIFT = 17;
// Position word bits: index, count, running, final entry started.
constexpr uint32_t SCRIPT_INDEXMASK = 0xFFFF;
constexpr int SCRIPT_COUNTSHIFT = 16;
constexpr uint32_t SCRIPT_COUNTMASK = 0x3FFF;
constexpr uint32_t SCRIPT_RUNNING = 1u << 30;
constexpr uint32_t SCRIPT_FINALSTARTED = 1u << 31;

constexpr uint32_t script_entry(uint32_t id, uint32_t amount, uint32_t bits = 0)
{
    return id | bits | amount << SCRIPT_AMOUNTSHIFT;
}

struct ScriptList {
    const uint32_t* entries;
    uint32_t length;
};

// The constant lists: the kick-off taker's wait and the four penalty styles.
extern const ScriptList scriptkickoff;
extern const ScriptList scriptpenalty[4];
// The number of a constant list (for the state hash), -1 for none or
// another list.
int pst_scriptnumber(const uint32_t* script);

// Starts a motion script of up to `count` entries on the player (the count
// is held to the list's length).
void pst_playscript(PlayerRecord* player, Angle heading, const ScriptList* list, uint32_t count);
// The script's end-of-sequence callback and the wall's fidget callback; the
// player is the match's tickPlayer.
int pst_scriptnext(int currentId, int nextId, SeqChainOut* out);
int pst_wallfidget(int currentId, int nextId, SeqChainOut* out);

// The restart code's own points and the human's aim deadlines (clock
// seconds), shared by all restarts.
struct RestartPoints {
    PitchPoint approach;  // the free-kick taker's approach point
    PitchPoint exit;      // where a substitute returns to
    int32_t penaltyDeadline;
    int32_t throwInDeadline;
    int32_t setPieceDeadline;  // free kicks and corners
    int32_t goalKickDeadline;
};
extern RestartPoints restartpoints;
void pst_resetrestarts();

// The penalty style's table: the sequence whose availability selects it,
// the run-up start distance and the final run-up distance.
struct PenaltyStyle {
    int16_t sequence;
    int16_t startDistance;  // 0: the measured length of sequence 1
    int16_t finalDistance;
};
extern const PenaltyStyle penaltystyles[4];
// The corner index of a point: 2 + (x > 0) when z < 1, else (x < 1).
int pst_cornerindex(const PitchPoint* spot);

// Handlers of states 384..393, 395 and 396.
void pst_kickofftaker(PlayerRecord* player);    // 384
void pst_kickoffpartner(PlayerRecord* player);  // 385
void pst_throwintaker(PlayerRecord* player);    // 386
void pst_cornertaker(PlayerRecord* player);     // 387, 395
void pst_freekicktaker(PlayerRecord* player);   // 388
void pst_penaltytaker(PlayerRecord* player);    // 389
void pst_walkoff(PlayerRecord* player);         // 390
void pst_subinplace(PlayerRecord* player);      // 391
void pst_goalkicktaker(PlayerRecord* player);   // 392
void pst_shootouttaker(PlayerRecord* player);   // 393
void pst_wallplayer(PlayerRecord* player);      // 396
