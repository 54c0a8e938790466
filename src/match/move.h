// Ball-contact moves: tackles, knock-aways and body challenges.  A move is
// one row of the move table, run as the ball-contact state (256): a run-up
// to where the row's motion must start, the motion itself with its contact,
// and the recovery.  At the contact the move decides who gets the ball,
// whether the challenged player falls and what the referee is told.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

constexpr int MOVE_ROWS = 12;       // kind x 4 + variant
constexpr int MOVE_RATINGS = 20;

// Row flags.
enum : uint32_t {
    MOVEF_KNOCKAWAY = 0x1,          // the ball is knocked away instead of taken
    MOVEF_BUMP = 0x2,               // a bump sound and the second tackle mark at the start
    MOVEF_LIMBDIRECTION = 0x4       // the knock follows the contact limb's own motion
};

struct ContactMove {
    uint32_t roughReaction;         // the victim's reaction when not clean
    uint32_t cleanReaction;
    uint32_t sequenceA, sequenceB;  // A for a target on the negative side
    uint16_t framesToContact;       // measured by move_initmoves
    uint16_t runDistance;
    int16_t runDirectionA, runDirectionB;
    int16_t contactHeight;
    uint8_t kind, variant;
    uint8_t successChance, foulChance, severity;
    uint32_t flags;
};
extern ContactMove contactmoves[MOVE_ROWS];

// Random thresholds by a rating 0..19 (shared with closing down and the
// ball carrier).  A draw reduced modulo an entry is reduced unsigned.
extern const int32_t RatingMarginTable[MOVE_RATINGS];
extern const int32_t RatingSpreadTable[MOVE_RATINGS];

// 1 when the player is making a ball-contact move of that kind.
int move_iskind0(const PlayerRecord* player);
int move_iskind1(const PlayerRecord* player);
int move_iskind2(const PlayerRecord* player);
// Resolves and measures every row; sets the two chance columns.
void move_initmoves();
// Starts a move of kind 0 (ball-winning), 1 (knock-away), 2 (body
// challenge) or 3 (0 or 1, whichever suits); the player is then in state
// 256.  Refused without effect outside open play, for the owner, a busy or
// limping player, and two draws in four.
void move_try(PlayerRecord* player, int kind);
// The row for a kind against a target (null: the ball's owner), or -1.
int move_choose(PlayerRecord* player, PlayerRecord* target, int kind);
// Distance from the player to where the row's motion must start to meet
// the ball; also written to `distance` when given.
int32_t move_cost(PlayerRecord* player, PlayerRecord* target, int row, int32_t* distance);
int move_knockallowed(PlayerRecord* player, PlayerRecord* target);
// 0 alongside, 1 from the front, 2 from behind, 3 from the side.
int move_approachclass(PlayerRecord* player, PlayerRecord* target);
// The nearest opponent for kind 2, else the ball's owner when he is an
// opponent; null for none.
PlayerRecord* move_target(PlayerRecord* player, int kind);
// The kind of the move the player makes; 0 outside state 256.
int move_kind(const PlayerRecord* player);
// The row's sequence: side 1 (target on the negative side) A, else B.
int move_sequence(int row, int side);
// Where the ball will be `ticks` from now.
void move_predictball(int32_t ticks, PitchPoint* out);
// The handler of state 256.
void move_tick(PlayerRecord* player);
// The outcome of a contact of the mover's move with the victim at `point`.
void move_resolve(PlayerRecord* mover, PlayerRecord* victim, const PitchPoint* point);

// The row columns (0 for a row out of range).
uint32_t move_cleanreaction(int row);
uint32_t move_roughreaction(int row);
int move_contactheight(int row);
int move_variant(int row);
int move_rowkind(int row);
int move_successchance(int row);
int move_foulchance(int row);
int move_severity(int row);
int move_knocksaway(int row);
int move_bumps(int row);
int move_limbdirection(int row);
