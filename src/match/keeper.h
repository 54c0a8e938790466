// The goalkeeper: his own states (where he stands, holding and
// distributing the ball, set positions, coming out, smothering, blocking,
// picking up) and his save moves, which carry a meeting his planning chose
// through to the end: the gather (516), the high balls (521..523) and the
// dives and other saves (524..559).
#pragma once
#include <cstdint>

#include "match/fx.h"

struct MatchHash;
struct PlayerRecord;
struct SeqChainOut;

// A keeper sequence measured at match start: the distance and angle to its
// mark A from the root and from the contact point, and its ticks.
struct KeeperSaveSequence {
    uint32_t sequence;
    int32_t contactToMark[2];       // contact point at frame 0 to it at mark A: distance, angle
    int32_t rootToMark[2];          // root at frame 0 to the contact point at mark A
    int32_t ticks;
    uint32_t flags;
};
constexpr int KEEPER_SAVESEQUENCES = 10;
extern KeeperSaveSequence keepersavesequences[KEEPER_SAVESEQUENCES];

// Measures the goalkeeper saves.
void keeper_initsaves();

// The handlers: the dives and saves, the high balls, the gather.
void keeper_dive(PlayerRecord* player);
void keeper_highball(PlayerRecord* player);
void keeper_gather(PlayerRecord* player);

// Where a save motion stands: `done` once it has met the ball, been
// replaced or passed its last frame; `contact` when it met the ball this
// tick; `aborted` when the motion ended (the keeper is back on his feet).
void keeper_moveprogress(PlayerRecord* player, uint32_t sequence, int* done, int* contact, int* aborted);
// After a save motion: hold the ball and distribute it, play it at the
// feet, or give up the move (raising `retry`) when the ball is gone.
void keeper_recover(PlayerRecord* keeper, uint32_t* retry);
// A save for the keeper's team and a shot for the opponents' last kicker,
// with the save event; not in a shoot-out nor off a board (nor, with
// `barredCounts`, while his handling is barred).
void keeper_countsave(PlayerRecord* keeper, bool barredCounts);
// Sends the ball off the keeper's hands along the motion's parry vector.
void keeper_parry(PlayerRecord* player);
// The motion callback of the save and smother motions: the sequence that
// follows `finished`, with or without the ball held; `fallback` when the
// move has none.
int keeper_followup(int finished, int fallback, SeqChainOut* out);

// The direction a player brought down by the keeper (or by a tackle) falls:
// along his own motion for a contact below 58 or on the keeper's own spot,
// else away from the keeper.
Angle keeper_fallangle(const PlayerRecord* keeper, const PlayerRecord* other, int32_t height);

// Where a save motion stands: `done` once it has met the ball, been
// replaced or passed its last frame; `contact` when it met the ball this
// tick; `aborted` when the motion ended (the keeper is back on his feet).
void keeper_moveprogress(PlayerRecord* player, uint32_t sequence, int* done, int* contact, int* aborted);
// The motion callback of the save and smother motions: the sequence that
// follows `finished`; `fallback` when the move has none.
int keeper_followup(int finished, int fallback, SeqChainOut* out);
// After a save motion: hold the ball and distribute it, play it at the
// feet, or give up the move (raising `retry`) when the ball is gone.
void keeper_recover(PlayerRecord* keeper, uint32_t* retry);
// A save for the keeper's team: statistics and the save event, not in a
// shoot-out nor off a board (nor, with `barredCounts`, while his handling
// is barred).
void keeper_countsave(PlayerRecord* keeper, bool barredCounts);

// Where the keeper stands this tick.
void keeper_positiontarget(PlayerRecord* keeper, PitchPoint* out);
// The keypad digit a pad direction code picks at a penalty, by the
// keeper's end; a code from outside 0..8 (another machine's) counts as 0.
int keeper_penaltydigit(uint32_t end, int32_t code);

// The keeper holding the ball (one for the match: only the holder uses it).
struct KeeperHold {
    int32_t walked;                 // distance walked with the ball
    PitchPoint last;                // where he stood last tick
    uint32_t releaseTime;           // clock seconds
};
extern KeeperHold keeperhold;
void keeper_resethold();
void keeper_hash(MatchHash* hash);

void keeper_decide(PlayerRecord* keeper);       // 512
void keeper_hold(PlayerRecord* keeper);         // 513
void keeper_guardline(PlayerRecord* keeper);    // 514
void keeper_penalty(PlayerRecord* keeper);      // 515
void keeper_comeout(PlayerRecord* keeper);      // 517
void keeper_smother(PlayerRecord* keeper);      // 518
void keeper_block(PlayerRecord* keeper);        // 519
void keeper_pickup(PlayerRecord* keeper);       // 520
