// The in-play commentary's own records: the touch history, the last kick
// and its deferred check, the tackle record, the comment flags and the name
// calling.  The touch, play, tackle and rating modules share them; here
// too are the zones and the small questions every rule asks of a player.
//
// Every entry point of the commentary does nothing when a player it needs
// is null.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "audio/aev.h"
#include "match/fx.h"

struct PlayerRecord;
struct TeamRecord;

constexpr int AEV_TOUCHES = 5;
constexpr uint16_t AEV_NOTOUCH = 0xFFFF;

struct TouchEntry {
    uint16_t kind;                     // AEV_NOTOUCH: empty
    PlayerRecord* player;
};

// A ring of the five latest touches; 'newest' indexes the latest.
struct TouchHistory {
    TouchEntry entries[AEV_TOUCHES];
    uint8_t newest;
};

struct LastKick {
    PlayerRecord* kicker;
    PlayerRecord* previous;
    uint8_t kind;
    PitchPoint from;
    PitchPoint aimed;
    uint32_t reach;                    // the ball's travel before check F judges it
    AevTimerFn check;                  // null: none deferred
    uint32_t checkStart;
    uint32_t checkDelay;
    uint32_t lastCheckB;               // tick of the last check-B comment
};

struct TackleRecord {
    PlayerRecord* tackler;
    PlayerRecord* tackled;
    uint8_t outcome;
    uint8_t markA, markB;
    uint8_t stage;                     // 0 missed the ball, 1 knocked it away, 2 won it
    uint8_t firstCall;                 // 0: none yet
    uint8_t card;                      // 0 play on, 1 foul, 2 caution, 3 sending-off
    uint8_t secondCaution;
    uint8_t injured;                   // the tackled player's injured mark at the start
    uint8_t closed;
    uint8_t foulDue;
    uint32_t lastFoulTick;
    uint8_t foulCount;                 // tackles of outcome 2 or more in the match
};

struct CommentState {
    TouchHistory touches;
    LastKick kick;
    TackleRecord tackle;
    uint8_t keeperRebound, outfieldRebound;
    uint8_t frameHit;                  // 0, or 1 / 2 by the collision kind
    uint8_t shotDone, keeperDone, shootoutDone;
    uint8_t replay;
    uint32_t scorelineTick;
    // Name calling.
    PlayerRecord* naming;              // the player being named
    uint8_t nameMode;
    PlayerRecord* lastNamed;
    uint32_t nameTick;
    // Dribbling: the defender being passed, and whether he is drawn level.
    PlayerRecord* dribbleMark;         // the owner the player AI marked as a dribbler
    PlayerRecord* defender;
    uint8_t level;
};
extern CommentState aevcomm;

// The reset the engine core runs (ratings, touches, tackles, flags, name
// calling).
void AEV_commentreset();
// The period start: the deferred check, the foul comment and the period's
// remarks cleared.
void AEV_commentperiod();
// The running rules of each tick: the score line, the quiet game, the
// weather and the deferred kick check.
void AEV_runningcomments();

// The player AI marks the ball owner as a dribbler for this possession.
void AEV_markdribbler(PlayerRecord* player);

// The engine's log level; at 2 and above every host call that the
// commentary makes is logged with its tick.
void AEV_setloglevel(int level);
int AEV_loglevel();
// Logs one line ("t=1234 <text>") when the level is 2 or more.
void AEV_logcall(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Questions about players and places (all false for a null player).
bool AEV_isoutfield(const PlayerRecord* p);
bool AEV_sameteam(const PlayerRecord* a, const PlayerRecord* b);
// Own goal at -z (0) or +z (1).
int AEV_ownend(const PlayerRecord* p);
PitchPoint AEV_where(const PlayerRecord* p);
// Past the attack line towards the goal his team attacks / towards his own.
bool AEV_inattackat(const PlayerRecord* p, const PitchPoint& at);
bool AEV_indefenceat(const PlayerRecord* p, const PitchPoint& at);
bool AEV_inattack(const PlayerRecord* p);
bool AEV_indefence(const PlayerRecord* p);
bool AEV_inownhalfat(const PlayerRecord* p, const PitchPoint& at);
bool AEV_inownhalf(const PlayerRecord* p);
// Towards the goal his team attacks.
bool AEV_forward(const PlayerRecord* p, int32_t dz);
bool AEV_inbox(const PitchPoint& at);
bool AEV_ingoalarea(const PitchPoint& at);
bool AEV_openplay();
// An on-pitch player of the other team within 'reach' of the point on
// each axis.
bool AEV_opponentnear(const PlayerRecord* p, const PitchPoint& at, int32_t reach);
// The owner before 'now' took the ball (the owner when that is someone
// else).
PlayerRecord* AEV_lastowner(const PlayerRecord* now);
int32_t AEV_octdistance(const PitchPoint& a, const PitchPoint& b);
// Wide enough for the most negative coordinate.
inline int64_t AEV_abs(int64_t v)
{
    return v < 0 ? -v : v;
}
uint32_t AEV_elapsed(uint32_t since);

// The touch history.
// Touch n (1 newest .. 5); null when n is out of range.
const TouchEntry* AEV_touch(int n);
// Kind of touch n when it is the player's; -1 otherwise.
int AEV_touchkind(int n, const PlayerRecord* p);
int AEV_latesttouch(const PlayerRecord* p);

// Whether a touch kind (or any value) is one of the set.
inline bool AEV_isin(int v, std::initializer_list<int> set)
{
    for (int s : set) {
        if (v == s)
            return true;
    }
    return false;
}

// The crowd reaction, through the crowd part.
void AEV_commentcrowd(int type);
