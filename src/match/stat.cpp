// Match statistics, the discipline log and the chance record.
#include "match/stat.h"

#include <cstring>

#include "match/ball.h"
#include "match/bact.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/team.h"
#include "system/matchset.h"

// Keeps the running record of a match in matchlog: score, goal and booking logs, team counters and
// a ratings record per squad member. Callers report events, which reach a player's record through
// his ratings pointer, or through stat_ratings by team and slot. Meanwhile chancerecord gathers
// how the present attack was built: the kick notes set its flags, a change of owning team clears
// it, and stat_ratechance scores and then clears it. A goal must therefore be logged before its
// chance is rated, because its distance comes from chancerecord.kickStart.
MatchLog matchlog;
ChanceRecord chancerecord;
MatchSummary matchsummary;

namespace {

constexpr int NO_TEAM = 2;
constexpr uint8_t NO_SLOT = 255;
constexpr int32_t UNLIMITED_SUBS = 9999;

bool validteam(int team) { return team == 0 || team == 1; }

// True both for a match that is nothing but a shoot-out and for the shoot-out period of an
// ordinary one. Goals logged then leave the score and the players' tallies alone.
bool shootoutplay()
{
    return matchsettings.matchtype == MATCHTYPE_SHOOTOUT || matchclock.periodKind == PERIOD_SHOOTOUT;
}

TeamMatchStats& teamstats(int team) { return matchlog.teams[team].stats; }

// Distance in yards of a kick start (Fixed) from the centre of the goal line.
int32_t shotyards(const FixedPoint& start)
{
    // The shift drops the fraction of the Fixed values, and the absolute values make both goals
    // equivalent. 48 units make a yard: a distance of 960 gives 960 / 16 / 3 = 20.
    int32_t x = fx_abs(start.x >> 16), z = fx_abs(start.z >> 16);
    return fx_octdist(x, pitchgeom.halfLength - z) / 16 / 3;
}

// The goal log lost its first entry: the best-goal marks follow.
void shiftbestgoals()
{
    // A mark on entry 0 becomes -1, as that goal is gone, and 5 becomes 4 to stay on the same
    // goal. An unset -1 stays -1.
    for (auto& pair : matchlog.bestGoal)
        for (int32_t& i : pair)
            i = i <= 0 ? -1 : i - 1;
}

}  // namespace

PlayerRatings* stat_ratings(int team, int slot)
{
    if (!validteam(team) || slot < 0 || slot >= STAT_SQUAD)
        return nullptr;
    return &matchlog.teams[team].ratings[slot];
}

void stat_init()
{
    memset(&matchlog, 0, sizeof matchlog);
    memset(&shootoutrecord, 0, sizeof shootoutrecord);
    // Zero would name the first goal in the log, so "none" has to be -1.
    for (auto& pair : matchlog.bestGoal)
        pair[0] = pair[1] = -1;
    for (TeamLog& t : matchlog.teams)
        t.stats.goodChances &= ~7u;
    // The chance under way belongs to the match before.
    stat_resetchance();
}

// `team` is the side of the player who put the ball in: for an own goal the score goes to the
// other side. Shoot-out goals get a log entry too, but no minute, distance, score or player tally.
void stat_loggoal(int team, PlayerRecord* player, int ownGoal, int penalty, int seconds)
{
    if (!validteam(team))
        return;
    MatchLog& m = matchlog;
    // A full log gives up its oldest goal, so the new one is written at index 79. The best-goal
    // marks are indices into this array and have to move with it.
    if (m.goalCount >= STAT_GOALS) {
        memmove(&m.goals[0], &m.goals[1], (STAT_GOALS - 1) * sizeof m.goals[0]);
        m.goalCount = STAT_GOALS - 1;
        shiftbestgoals();
    }
    if (m.goalCount < 0)
        m.goalCount = 0;
    int index = m.goalCount;
    GoalEntry& g = m.goals[index];
    bool shootout = matchclock.periodKind == PERIOD_SHOOTOUT;
    // Only the low four bits are rewritten. A penalty by team 1 gives 0x1 + 0x4 = 0x5.
    g.flags = (uint8_t)((g.flags & 0xF0) | (team & 1) | (ownGoal ? GOAL_OWN : 0) | (penalty ? GOAL_PENALTY : 0) |
                        (shootout ? GOAL_SHOOTOUT : 0));
    PlayerRatings* r = player ? player->ratings : nullptr;
    g.slot = r ? (uint8_t)r->squadIndex : NO_SLOT;
    g.time = (uint16_t)seconds;
    bool counts = !shootoutplay();
    if (counts) {
        m.score[ownGoal ? 1 - team : team]++;
        // 754 seconds are stored as minute 12, second 34.
        g.minute = (uint8_t)(seconds / 60);
        g.second = (uint8_t)(seconds % 60);
        g.distance = (uint16_t)shotyards(chancerecord.kickStart);
        if (matchteams[team].humanCount > 0) {
            int st = matchstate.scorer ? team_indexof(matchstate.scorer) : team;
            int32_t* best = m.bestGoal[st];
            if (best[0] == -1)
                best[0] = index;
            // The range tests come first so that goals[] is not indexed with -1. An equally long
            // later goal does not displace the earlier one.
            if (best[1] < 0 || best[1] >= STAT_GOALS || g.distance > m.goals[best[1]].distance)
                best[1] = index;
        }
    }
    m.goalCount++;
    if (counts && r) {
        if (ownGoal) {
            r->ownGoals++;
        } else {
            r->goals++;
            PlayerRecord* k = matchball.prevKickerOfTeam[team];
            if (k && k->ratings)
                k->ratings->assists++;
        }
    }
}

void stat_logbooking(int team, PlayerRecord* player, int red, int seconds)
{
    if (!validteam(team))
        return;
    MatchLog& m = matchlog;
    // Counted apart from the log, so the total stays right after the log has begun to drop its
    // oldest entries at 20. Red cards count here as well.
    teamstats(team).bookings++;
    if (m.bookingCount >= STAT_BOOKINGS) {
        memmove(&m.bookings[0], &m.bookings[1], (STAT_BOOKINGS - 1) * sizeof m.bookings[0]);
        m.bookingCount = STAT_BOOKINGS - 1;
    }
    if (m.bookingCount < 0)
        m.bookingCount = 0;
    BookingEntry& b = m.bookings[m.bookingCount++];
    b.flags = (uint8_t)((b.flags & ~3) | (team & 1) | (red ? BOOK_RED : 0));
    b.slot = player && player->ratings ? (uint8_t)player->ratings->squadIndex : NO_SLOT;
    b.time = (uint16_t)seconds;
}

// Keeps the status bits only; the log entry and the team's count are stat_logbooking's work. Card
// 1 is a yellow, card 2 a straight red, and other values change nothing.
void stat_card(int team, int slot, int card)
{
    PlayerRatings* r = stat_ratings(team, slot);
    if (!r)
        return;
    if (card == 1) {
        // A second yellow replaces the booked bit with the sending-off: status 0x2 becomes 0x28. A
        // straight red leaves the bit, so 0x2 becomes 0x2A.
        if (r->status & RATE_BOOKED)
            r->status = (uint8_t)((r->status & ~RATE_BOOKED) | RATE_SENTOFF | RATE_BARRED);
        else
            r->status = (uint8_t)((r->status | RATE_BOOKED) & ~RATE_UNBOOKED);
    } else if (card == 2) {
        r->status |= RATE_SENTOFF | RATE_BARRED;
    }
}

void stat_countfoul()
{
    PlayerRecord* off = foulrecord.offender;
    PlayerRecord* vic = foulrecord.victim;
    // Without both players nothing is counted, not even for the one who is known.
    if (!vic || !off)
        return;
    if (off->ratings)
        off->ratings->fouls++;
    if (vic->ratings)
        vic->ratings->fouled++;
    teamstats(team_indexof(off)).fouls++;
}

void stat_countoffside()
{
    PlayerRecord* p = foulrecord.offender;
    if (!p)
        return;
    if (p->ratings)
        p->ratings->offsides++;
    teamstats(team_indexof(p)).offsides++;
}

void stat_possession(int ticks, PlayerRecord* player)
{
    if (matchstate.phase != PHASE_OPENPLAY || !player || !player->ratings)
        return;
    PlayerRatings* r = player->ratings;
    if (matchclock.periodKind == PERIOD_EXTRA)
        r->possessionTicksExtra = fx_wrapadd(r->possessionTicksExtra, ticks);
    else
        r->possessionTicks = fx_wrapadd(r->possessionTicks, ticks);
}

// Splits open-play ticks into three zones seen from `team`. The middle band includes its edge;
// beyond it, a team with end 1 has its own half at positive z and a team with end 0 at negative z.
void stat_territory(int ticks, int team, int32_t z)
{
    if (matchstate.phase != PHASE_OPENPLAY || !validteam(team))
        return;
    TeamMatchStats& s = teamstats(team);
    uint32_t end = matchteams[team].end;
    if (fx_abs(z) <= pitchgeom.middleLine[1])
        s.territoryMiddle += (uint32_t)ticks;
    else if ((end == 1 && z >= 0) || (end == 0 && z < 0))
        s.territoryOwnEndHalf += (uint32_t)ticks;
    else
        s.territoryOtherHalf += (uint32_t)ticks;
}

int stat_toofewplayers(int team)
{
    if (matchsettings.matchtype == MATCHTYPE_TRAINING || !validteam(team))
        return 0;
    return matchteams[team].playerCount < 7;
}

// Awards the opponents a 2-0 win. Emptying the goal log and both squads' goal tallies keeps them
// from contradicting that score; bookings and the other counters stay.
void stat_forfeit(int team)
{
    if (!validteam(team))
        return;
    matchlog.score[team] = 0;
    matchlog.score[1 - team] = 2;
    matchlog.goalCount = 0;
    teamstats(team).forfeitFlags |= 1;
    for (TeamLog& t : matchlog.teams)
        for (PlayerRatings& r : t.ratings)
            r.goals = r.ownGoals = 0;
}

void stat_markreplaced(int team, int slot)
{
    PlayerRatings* r = stat_ratings(team, slot);
    // In training, before the clock has started or with unlimited substitutions the mark is
    // withheld, so stat_canplay still lets the replaced player return.
    if (!r || matchsettings.matchtype == MATCHTYPE_TRAINING || matchclock.matchSeconds == 0 ||
        matchsettings.subsallowed == UNLIMITED_SUBS)
        return;
    r->status |= RATE_REPLACED;
}

int stat_canplay(int team, int slot)
{
    PlayerRatings* r = stat_ratings(team, slot);
    return r && !(r->status & (RATE_SENTOFF | RATE_REPLACED | RATE_BARRED));
}

void stat_notekick(PlayerRecord* player, int kind)
{
    ChanceRecord& c = chancerecord;
    int team = team_indexof(player);
    // The flags describe one team's run of kicks, so the first kick by the other side starts them
    // afresh. kickStart and ownerTeam are not touched.
    if (team != c.kickTeam) {
        c.attackCount = 0;
        c.kind8Flag = c.kind19Flag = c.receiverFlag = c.actionFlag = c.actionKindFlag = 0;
        c.kickTeam = team;
    }
    if (kind == 5) {
        uint32_t end = matchteams[team].end;
        int32_t z = player->steer.z;
        // Counts only kicks made in the opponents' half: end 1 defends positive z, so its attacks
        // are at negative z.
        if ((z < 0 && end == 1) || (z >= 0 && end == 0))
            c.attackCount++;
    } else if (kind == 8) {
        c.kind8Flag = 1;
    } else if (kind == 19) {
        c.kind19Flag = 1;
    }
}

void stat_notekicker(PlayerRecord* player)
{
    ChanceRecord& c = chancerecord;
    const BallAction& a = player->action;
    int32_t kind = a.deferredKind;
    // The first matching case wins, so a supporting player whose action fits an earlier case does
    // not set receiverFlag. actionKindFlag matters later: it keeps a close-range action at the
    // higher score.
    if (kind == 240 || kind == 2 || kind == 20 || kind == 21) {
        c.actionFlag = 1;
        c.actionKindFlag = 1;
    } else if (a.launchKind == 6) {
        c.actionFlag = 1;
    } else if (matchteams[team_indexof(player)].support == player) {
        c.receiverFlag = 1;
    }
}

void stat_newowner(PlayerRecord* player)
{
    int team = team_indexof(player);
    if (team != chancerecord.ownerTeam) {
        // The reset puts ownerTeam back to none, so the new owner has to be written after it.
        stat_resetchance();
        chancerecord.ownerTeam = team;
    }
}

void stat_resetchance()
{
    memset(&chancerecord, 0, sizeof chancerecord);
    // Zero would mean team 0; 2 matches neither team, so the next owner or kicker is seen as a
    // change.
    chancerecord.ownerTeam = NO_TEAM;
    chancerecord.kickTeam = NO_TEAM;
}

// Adds up points for the kick's start and the flags gathered, and counts a good chance from 5
// points up. Inside a box, receiverFlag alone at close range scores 2 and fails; with kind8Flag it
// scores 2 + 4 = 6 and counts.
int stat_ratechance(PlayerRecord* player)
{
    const ChanceRecord& c = chancerecord;
    PitchPoint s = {c.kickStart.x >> 16, c.kickStart.y >> 16, c.kickStart.z >> 16};
    int r = pitch_inanybox(&s) ? 0 : 7;
    int32_t d = fx_octdist(fx_abs(s.x), pitchgeom.halfLength - fx_abs(s.z));
    // In sixteenths as in shotyards, so near means under 30 feet, or 10 yards: 479 units is near,
    // 480 is not.
    bool near = d / 16 < 30;
    bool C = c.kind19Flag, P = c.actionFlag, R = c.receiverFlag;
    if (c.kind8Flag)
        r += 4;
    if (C && P)
        r += 6;
    else if (C && !R)
        r += 2;
    else if (C)
        r += 6;
    else if (P)
        r += near && !c.actionKindFlag ? 4 : 6;
    else if (R)
        r += near ? 2 : 4;
    if (r < 1)
        r = 1;
    // `c` refers to the live record, so every read of it must come before this reset. The attack
    // is used up whether or not it counts.
    stat_resetchance();
    if (r < 5)
        return 0;
    TeamMatchStats& ts = teamstats(team_indexof(player));
    // The count sits in the low three bits and stops at 4, leaving the higher bits alone. The
    // return value is still 1 once it is full.
    if ((ts.goodChances & 7) < 4)
        ts.goodChances = (ts.goodChances & ~7u) | ((ts.goodChances & 7) + 1);
    return 1;
}
