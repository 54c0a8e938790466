// Goalkeeper move records and planning: the save, high-ball, gather and
// smother moves measured from their sequences at every start, the keeper's
// per-tick update and touch bookkeeping, and the predicates the keeper
// states ask whether and where the ball can be met.  Each team keeps its
// last answers in its KeeperPlan, keyed by the generation of the ball's
// path, so a question asked every tick is worked out once per path.
#pragma once

#include <cstdint>

#include "match/fx.h"
#include "match/plangeom.h"

struct ControllerRecord;
struct MatchHash;
struct PlayerRecord;
struct TeamRecord;

// A save move: states 524..559, record s - 524.
struct KeeperMove {
    uint32_t stateId;
    uint32_t sequenceA, sequenceB;  // to the negative-angle side, to the other
    uint16_t framesToContact, runDistance, runDirectionA, runDirectionB, contactHeight;
    int32_t followUp[4];            // -1 none
    uint8_t kind;                   // 0..6; 1, 3 and 4 are catches
    uint8_t statCodeA, statCodeB;   // goal-mouth cell 1..15 (3 rows x 5)
    uint8_t sideCodeA, sideCodeB;   // keypad digit 1..9 (3 x 3)
    int8_t parryVector[5];          // A x, A z, B x, B z, B y
    uint8_t parrySpeedMin, parrySpeedMax;
    uint8_t commentaryArg;
    uint32_t noHands;               // feet or body: only where hands are barred
    uint32_t noPresetSide;          // only for a slow ball, with a shorter reach
};

// A one-sequence move: the high balls 521..523 and the gather 516.
struct KeeperShortMove {
    uint32_t stateId;
    uint32_t sequence;
    uint16_t framesToContact, runDistance, runDirection, contactHeight;
    uint16_t depthMin, depthMax;    // distance band from the own goal line
    int8_t parryVector[3];
    uint8_t parrySpeedMin, parrySpeedMax;
    uint8_t commentaryArg;
    uint32_t saveKind;              // 1 a punch
    uint32_t checkMarkPoint;        // 0: the root at the second mark must stay in the box
    uint32_t approachFromGoal;      // approach on the line from the own goal's centre
};

// The contact height of a move whose motion has no contact mark.
constexpr uint16_t PLAN_NOHEIGHT = 0xFFFF;

constexpr int PLAN_SAVES = 36;
constexpr uint32_t PLAN_FIRSTSAVE = 524, PLAN_LASTSAVE = 559;
constexpr uint32_t PLAN_GATHER = 516, PLAN_COMEOUT = 517, PLAN_SMOTHER = 518, PLAN_BLOCK = 519;
constexpr uint32_t PLAN_FIRSTHIGH = 521;

extern KeeperMove keepersaves[PLAN_SAVES];
extern KeeperShortMove keeperhighballs[3];
extern KeeperShortMove keepergather;
extern KeeperMove keepersmother;

// The per-team planning block.
struct KeeperPlan {
    ControllerRecord* manualControl;
    uint32_t saveSequence, smotherSequence, lastSaveCell;
    int32_t presetSide;             // keypad digit, -1 none
    uint32_t saveState;
    uint32_t sideDelay;
    uint32_t metGeneration, metOnTime;
    struct {
        uint32_t generation, meetTick;
        PitchPoint point;
        PlayerRecord* attacker;
        uint32_t lastEval;
    } comeOut;
    struct {
        uint32_t generation, meetTick;
        PitchPoint point;
        PlayerRecord* attacker;
        uint32_t sequence;
        PitchPoint approach;
        uint32_t startTick, lastEval;
    } block;
    struct {
        uint32_t generation, meetTick;
        PitchPoint point;
        uint32_t found;
    } gather, plane;
    struct {
        PitchPoint approach;
        uint32_t generation, startTick;
        PitchPoint point;
        uint32_t stale, found;
        PlayerRecord* attacker;
    } highBall[3];
    uint32_t gatherRetry, highBallRetry, diveRetry, blockFailed;
    uint32_t guardMark;
    uint32_t diveWaiting;
    uint32_t mirrorSide;
    uint32_t handlingSpent;
};

extern KeeperPlan keeperplans[2];

// A row of the come-out move tables: fixed fields, then what every search
// measures and works out.
struct ComeOutRow {
    int32_t sequence;
    int32_t innerMargin, outerMargin;
    int32_t apexLimit, apexTest;
    int32_t againstMotion;
    int32_t frames, runDistance, runDirection, startFacing, contactHeight;
    int32_t usable, dead;
    PitchPoint approach;
};

extern ComeOutRow BlockMoveRows[2];
extern ComeOutRow ComeOutMoveRows[4];
extern const int32_t ReactionTable[20];

// The team's plan (team index from the record's place), and the plan of
// the player's team.
KeeperPlan* plan_of(const TeamRecord* team);
KeeperPlan* plan_forplayer(const PlayerRecord* player);

// ---- the records and the keeper's bookkeeping

// At match init, match start and every period start: both plans cleared,
// every record measured, the retry flags raised.
void plan_initreach();
void plan_measuresaves();
void plan_measurecomeout();
void plan_measurecatch();
// The goal-mouth cells a save to each side reaches in a grid of `rows` x
// `columns` (8-bit values, as the save states store them).
void plan_goalcells(int seqA, int seqB, int rows, int columns, uint8_t* cellA, uint8_t* cellB);
// A human controller on the player passes to the team-mate nearest the
// set-piece point.
void plan_switchtonearest(PlayerRecord* player);
// Keeps the keeper's steering target inside its own box.
void plan_clampkeepertarget(PlayerRecord* keeper);
// A random point beyond the goal line the player's team defends; out =
// {octagonal distance, x, z}.
void plan_randomgoalpoint(PlayerRecord* player, PointDelta* out);
// The per-tick update of a goalkeeper.
void plan_tickkeeper(PlayerRecord* keeper);
// A reached path sample the goalkeeper might touch.
void plan_touchball(PlayerRecord* keeper);
// The player's touch stopped the shooter's shot on goal: commentary (not
// after a board), statistics and the save event (not in a shoot-out).
void plan_shotstopped(PlayerRecord* player, PlayerRecord* shooter);
// The keeper gains the ball / puts it into play from his hands.
void plan_keeperpossession(PlayerRecord* keeper);
void plan_keeperrelease(PlayerRecord* keeper);
// 1 at an opposing free kick deeper than an eighth of the pitch into the
// player's own half.
int plan_freekickdeep(PlayerRecord* player);
// 1 while the team's keeper holds the ball to distribute it.
int plan_guardmark(const TeamRecord* team);
// The word naming the controller that steers the keeper by hand; null for
// no team.
ControllerRecord** plan_manualcontrol(TeamRecord* team);
// Both plans into the match state hash.
void plan_hash(MatchHash* hash);

// ---- save and interception planning

int plan_choosesave(PlayerRecord* keeper, uint32_t* state);
int plan_divetest(PlayerRecord* keeper, uint32_t state, PitchPoint* approach, int32_t* spare, PitchPoint* ball);
int plan_highballtest(PlayerRecord* keeper, uint32_t state, PitchPoint* approach, int32_t* spare,
                      PitchPoint* ball);
int plan_gathertest(PlayerRecord* keeper, PitchPoint* ball, int32_t* ticks);
int plan_blocktest(PlayerRecord* keeper, int32_t* ticks, PitchPoint* ball, int32_t* spare, PitchPoint* approach,
                   int32_t* sequence);
int plan_comeouttest(PlayerRecord* keeper, PitchPoint* point, int32_t* ticks);
int plan_smothertest(PlayerRecord* keeper);
int plan_boxentry(PlayerRecord* player, int32_t* ticks, PitchPoint* point);
int plan_manualrush(PlayerRecord* player);
int plan_manualactive(PlayerRecord* player);
int plan_presetside(PlayerRecord* keeper);
int keeper_sideclass(int digit);
int plan_canvolley(PlayerRecord* player, const PitchPoint* point, int32_t ticks);
int plan_ballgoingout(PlayerRecord* keeper);
int plan_headingforgoal(PlayerRecord* keeper);
int plan_saveplane(PlayerRecord* keeper, PitchPoint* point, int32_t* ticks);
int plan_pickdive(PlayerRecord* keeper, const PitchPoint* point, int32_t ticks);
uint8_t plan_reactiondelay(PlayerRecord* keeper);
// The path search of the come-out motions, and the same with the owner
// checks and both points on the pitch.
int plan_scanmoves(PlayerRecord* keeper, PlayerRecord* other, ComeOutRow* rows, int count, int32_t* ticks,
                   PitchPoint* ball, int32_t* spare, PitchPoint* approach, int32_t* sequence);
int plan_racemoves(PlayerRecord* keeper, PlayerRecord* other, ComeOutRow* rows, int count, int32_t* ticks,
                   PitchPoint* ball, int32_t* spare, PitchPoint* approach, int32_t* sequence);
// The scans of the path: where it crosses a plane, where it crosses a height.
int plan_setplane(const FixedPoint* point, const FixedPoint* normal);
int plan_nextplanecross(FixedPoint* point, int32_t* ticks, uint32_t* flags, int32_t* side);
int plan_setheightscan(Fixed height);
int plan_nextheightcross(FixedPoint* point, int32_t* ticks, uint32_t* flags);
// The opponent the keeper races for the ball, and the own team's player on
// the ball, by the same rule.
PlayerRecord* plan_attacker(const TeamRecord* team);

// ---- small helpers the planning shares

// Ticks from now until a tick of the path (counted from its launch), or -1
// when there is none or it lies beyond the samples.
int32_t plan_ticksahead(uint16_t pathTick);
// The team's handling is barred, or the keeper has put the ball down.
int plan_handlingbarred(const PlayerRecord* keeper);
// z lies in the half of the team defending `end`.
int plan_ownhalf(uint32_t end, int32_t z);
// In front of a goal: |x| within the goal's half width + 80, height within
// the bar + 48.
int plan_infrontofgoal(const PitchPoint* point);
// A woodwork contact lies within the samples before `ticks` ticks from now.
int plan_woodworkbefore(int32_t ticks);
// The ball lies still on the ground.
int plan_ballstill();
