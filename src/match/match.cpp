// The engine's records, the end-of-match summary and the state hash.
#include "match/match.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "database/matchside.h"
#include "match/ball.h"
#include "match/cmd.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/kick.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"

MatchState matchstate;
MatchClock matchclock;
PeriodEntry periodschedule[MATCH_PERIODS];
TimeSliceQueue slicequeue;

namespace {

constexpr uint64_t FNV_OFFSET = 0xCBF29CE484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001B3ull;
constexpr uint32_t HASH_NONE = 0xFFFFFFFFu;
constexpr uint32_t HASH_UNKNOWN = 0xFFFFFFFEu;

// A record without padding or pointers, hashed as its bytes.
template <class T>
void hashrecord(MatchHash* hash, const T& v)
{
    static_assert(std::has_unique_object_representations_v<T>, "padding or floats would hash unstably");
    match_hashbytes(hash, &v, sizeof v);
}

void hashstate(MatchHash* h)
{
    const MatchState& s = matchstate;
    const int32_t words[] = {s.phase,           s.restartPhase,   s.endPhase,     s.prevPhase,     s.teamTurn,
                             s.periodicTeam,    s.avoidToggle,    s.restartEnd,   s.restartTeam,   s.possessionTeam,
                             s.restartStyle,    s.restartStep,    s.ownerTicks,   s.ownerSlowTicks, s.controlTurnCount,
                             s.whistles,        s.result,         (int32_t)s.flags, s.skipSlices};
    hashrecord(h, words);
    for (const PlayerRecord* p : {s.ownGoalPlayer, s.scorer, s.restartKicker, s.subPlayer, s.shownPlayer, s.aimPlayer,
                                  s.aimTarget, s.restartHelper, s.tickPlayer, s.shootoutTaker, s.throwInTaker,
                                  s.takerInFocus})
        match_hashplayer(h, p);
    match_hashpointref(h, s.cameraTarget);
    const int32_t setpiece[] = {s.setPieceMode, s.setPieceState, s.setPieceCommand};
    hashrecord(h, setpiece);
    hashrecord(h, s.setPieceSpot);
    for (const PlayerRecord* p : {s.setPieceReceiver, s.setPieceTakerA, s.setPieceTakerB})
        match_hashplayer(h, p);
    const int32_t tail[] = {s.halfSwap, s.lastRandom, s.setPieceAimWord};
    hashrecord(h, tail);
    hashrecord(h, s.restartFlags);
    match_hashcontroller(h, s.setPieceController);
}

void hashevents(MatchHash* h)
{
    for (const EventRecord& e : events) {
        match_hashword(h, (uint32_t)e.fireTick);
        hashrecord(h, e.pollerBusy);
        match_hashword(h, (uint32_t)e.active);
    }
}

}  // namespace

void match_clearpaircache() { memset(paircache, 0, sizeof paircache); }

void match_summarise(int result)
{
    (void)result;
    MatchSummary& m = matchsummary;
    memset(&m, 0, sizeof m);
    int32_t s0 = matchlog.score[0], s1 = matchlog.score[1];
    for (int t = 0; t < 2; t++) {
        SummaryHalf& half = m.teams[t];
        int32_t own = t == 0 ? s0 : s1, other = t == 0 ? s1 : s0;
        half.teamId = matchteams[t].sheet.teamId;
        half.resultPoints = own > other ? 50 : own == other ? 25 : 0;
        int32_t goals = own < 0 ? 0 : own > 10 ? 10 : own;
        half.goalPoints = (uint8_t)(goals * 10);
        const TeamLog& log = matchlog.teams[t];
        half.chancePoints = (uint8_t)((log.stats.goodChances & 7) * 25);
        int discipline = 0;
        for (const PlayerRatings& r : log.ratings)
            discipline += r.fouls + (r.status & RATE_BOOKED ? 3 : 0) + (r.status & RATE_SENTOFF ? 6 : 0);
        half.fairPlayPoints = discipline <= 6 ? 25 : 0;
    }
    int team, index;
    msv_AEV_playerofmatch(&team, &index);
    if ((team == 0 || team == 1) && index >= 0 && index < MATCHSIDE_squadsize(team) &&
        matchteamsetup[team].squad[index]) {
        m.teams[team].potmId = matchteamsetup[team].squad[index]->id;
        m.teams[team].potmPoints = 50;
    }
}

void match_hashbegin(MatchHash* hash) { hash->h = FNV_OFFSET; }

void match_hashbytes(MatchHash* hash, const void* data, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; i++)
        hash->h = (hash->h ^ p[i]) * FNV_PRIME;
}

void match_hashword(MatchHash* hash, uint32_t v)
{
    const unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                                (unsigned char)(v >> 24)};
    match_hashbytes(hash, b, sizeof b);
}

void match_hashplayer(MatchHash* hash, const PlayerRecord* player)
{
    int n = team_playernumber(player);
    match_hashword(hash, player ? (n < 0 ? HASH_UNKNOWN : (uint32_t)n) : HASH_NONE);
}

void match_hashcontroller(MatchHash* hash, const ControllerRecord* controller)
{
    uint32_t v = controller ? HASH_UNKNOWN : HASH_NONE;
    for (int i = 0; i < CTL_RECORDS; i++)
        if (controller == &controllers[i])
            v = (uint32_t)i;
    match_hashword(hash, v);
}

void match_hashpointref(MatchHash* hash, const PitchPoint* point)
{
    uint32_t v = point ? HASH_UNKNOWN : HASH_NONE;
    const void* p = point;
    if (p == &matchball.position)
        v = 0x10000;
    for (int i = 0; i < MATCH_PLAYERS; i++)
        if (p == &matchplayers[i].steer.x)
            v = 0x20000 + (uint32_t)i;
    for (int e = 0; e < 2; e++)
        if (p == &pitchgeom.penaltySpot[e])
            v = 0x30000 + (uint32_t)e;
    if (p == &pitchgeom.centreSpot)
        v = 0x30002;
    if (p == &matchstate.setPieceSpot)
        v = 0x40000;
    match_hashword(hash, v);
}

uint64_t match_statehash()
{
    MatchHash h;
    match_hashbegin(&h);
    hashstate(&h);
    hashrecord(&h, matchclock);
    hashrecord(&h, periodschedule);
    hashrecord(&h, slicequeue);
    hashrecord(&h, rndmatch);
    hashrecord(&h, rndshow);
    hashevents(&h);
    hashrecord(&h, matchlog);
    hashrecord(&h, chancerecord);
    hashrecord(&h, matchsummary);
    hashrecord(&h, pitchgeom);
    hashrecord(&h, paircache);
    hashrecord(&h, SideStats);
    hashrecord(&h, kickGauge);
    match_hashword(&h, (uint32_t)kickCharging);
    hashrecord(&h, kickpower);
    hashrecord(&h, formscales);
    hashrecord(&h, formzonecell);
    return h.h;
}
