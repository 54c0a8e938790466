// The popup message queue and the match-event listener that fills it.
#include "scene/overlay/igpopup.h"

#include <algorithm>
#include <cstring>

#include "database/matchside.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/scenesvc.h"

// Turns match events into a first-in, first-out queue of popup messages. IGPOPUP_onMatchEvent
// passes each event to a handler, which adds at the end with push, while a reader looks at slot 0
// through IGPOPUP_current and drops it with IGPOPUP_pop. Everything shares this one object:
// IGPOPUP_open takes its message block and IGPOPUP_close gives it back, and a null block means
// closed. Some events don't speak at once: a card waits in pendingCard for the next restart, a
// forfeit is a flag until the period ends, and a shot may be remembered for a later restart.
IgPopupQueue igpopupqueue;

namespace {

IgPopupQueue& Q = igpopupqueue;

const char BLOCKNAME[] = "IGPOPUPS";
// The block has to hold IGPOPUP_SLOTS messages, because push checks the slot number and not the
// byte size.
constexpr int32_t BLOCKSIZE = 2000;
constexpr int32_t SHOTSGAP = 1200;        // 20 s of match ticks
constexpr int16_t SHOTWINDOW = 480;       // 8 s
constexpr int32_t MATCHTYPE_LEAGUE = 4;
constexpr int32_t MATCHTYPE_CUP = 5;
constexpr int32_t ROUND_FIRST = 1;
constexpr int32_t ROUND_FINAL = 8;

// A moment for a replay and the crowd.
constexpr int EVT_CROWDMOMENT = 35;

// The events the listener hears, in the order it is added to them.
constexpr int LISTENED[] = {EVT_PERIODSTART, EVT_FORFEIT,    EVT_CROWDMOMENT, EVT_GOAL,
                            EVT_FOULCARD,    EVT_OFFSIDE,    EVT_PLAYERDOWN,  EVT_SUBSTART,
                            EVT_SUBCHANGED,  EVT_WOODWORK,   EVT_KEEPERSAVE,  EVT_PERIODEND,
                            EVT_REFTORESTART, EVT_NEXTSHOOTOUTKICK};

bool competition()
{
    return matchsettings.matchtype == MATCHTYPE_LEAGUE || matchsettings.matchtype == MATCHTYPE_CUP;
}

bool shootout()
{
    return matchclock.periodKind == PERIOD_SHOOTOUT;
}

uint32_t ticks()
{
    return (uint32_t)matchclock.totalTicks;
}

// Forgets the messages and the match's running state but keeps the block, the chances and the
// gaps. The contents of pendingCard stay, and without its flag they are not used.
void clearState()
{
    Q.count = 0;
    Q.largestLead = 0;
    Q.nextShotsPopupAt = 0;
    Q.recentShotUntil = 0;
    Q.flags &= ~(IGPOPUP_CORNERTOGGLE | IGPOPUP_FORFEITPENDING | IGPOPUP_CARDPENDING);
}

// The next slot with its type stored; null when the queue is full (the
// message is dropped).
IgPopupMessage* push(int32_t type)
{
    if (!Q.messages || Q.count < 0 || Q.count >= IGPOPUP_SLOTS)
        return nullptr;
    IgPopupMessage* m = &Q.messages[Q.count++];
    // The other fields still hold whatever the slot had before, so the caller must fill those its
    // message type needs.
    m->type = type;
    return m;
}

// Searches the whole queue, including the message in slot 0 that may be on show.
bool queued(std::initializer_list<int32_t> types)
{
    for (int32_t i = 0; i < Q.count && i < IGPOPUP_SLOTS; ++i)
        for (int32_t t : types)
            if (Q.messages[i].type == t)
                return true;
    return false;
}

bool roll()
{
    int32_t percent = matchstate.phase == PHASE_OPENPLAY ? Q.openPlayChancePercent : Q.chancePercent;
    // With 50 per cent the remainders 0 to 49 pass. A number is drawn on every call, even at a
    // chance of 0, so adding or removing a call shifts the match's random sequence.
    return rnd_match() % 100 < percent;
}

int32_t timeNow()
{
    return IGPOPUP_displayTime(matchclock.matchSeconds);
}

// A bounded copy that fills the rest of the field with NULs.
void copyText(char* field, size_t fieldSize, const char* text, size_t textSize, size_t keep)
{
    // Slots are reused, so the whole field is cleared to leave nothing of a longer earlier name.
    // The end of the text survives only if keep is smaller than the field.
    memset(field, 0, fieldSize);
    if (text)
        memcpy(field, text, std::min(strnlen(text, textSize), keep));
}

void setName(IgPopupMessage* m, const PlayerView* view)
{
    // The sizeof reads just the type, so a null view is not dereferenced.
    copyText(m->name, sizeof m->name, view ? view->surname : nullptr, sizeof view->surname, IGPOPUP_NAMELEN);
}

// The player's squad entry (season statistics), or null.
const PlayerStatsView* seasonStats(const PlayerRecord* p)
{
    if (!p || !p->ratings)
        return nullptr;
    int32_t slot = p->ratings->squadIndex;
    // The squad index is checked before it is used, since it indexes a table of SQUAD_MAX entries.
    if (slot < 0 || slot >= SQUAD_MAX)
        return nullptr;
    return matchteamsetup[team_indexof(p)].stats[slot];
}

// Fills name, team, cards and goals. Type and time remain the caller's job, and p must not be
// null.
void playerBlock(IgPopupMessage* m, const PlayerRecord* p)
{
    setName(m, p->view);
    m->team = team_indexof(p);
    const PlayerRatings* r = p->ratings;
    const PlayerStatsView* s = seasonStats(p);
    m->redCards = r && (r->status & RATE_SENTOFF) ? 1 : 0;
    m->yellowCards = r && (r->status & RATE_BOOKED) ? 1 : 0;
    // Cards from earlier matches count in a league or cup only, on top of the one each that this
    // match can add.
    if (competition() && s) {
        m->yellowCards += s->yellow;
        m->redCards += s->red;
    }
    m->goalsInMatch = r ? r->goals : 0;
    // The season figure plus this match's goals: 9 before the match and 1 in it give 10, which
    // goalType then tests for a milestone.
    m->goalsTotal = (s ? s->count : 0) + m->goalsInMatch;
}

// Null when the log is empty or its count is past the table; the callers then take the time from
// the match clock.
const GoalEntry* lastGoal()
{
    int32_t n = matchlog.goalCount;
    return n > 0 && n <= STAT_GOALS ? &matchlog.goals[n - 1] : nullptr;
}

const BookingEntry* lastBooking()
{
    int32_t n = matchlog.bookingCount;
    return n > 0 && n <= STAT_BOOKINGS ? &matchlog.bookings[n - 1] : nullptr;
}

// The first player on the pitch in the goalkeeper's slot, or null.
const PlayerRecord* goalkeeper(const TeamRecord& team)
{
    uint32_t n = std::min<uint32_t>(team.playerCount, TEAM_PLAYERS);
    for (uint32_t i = 0; i < n; ++i)
        if (team.players[i] && team.players[i]->slot == 0)
            return team.players[i];
    return nullptr;
}

const TeamView* teamView(int32_t team)
{
    return team == 0 || team == 1 ? matchteamsetup[team].view : nullptr;
}

void onPeriodStart()
{
    if (matchsettings.matchtype == MATCHTYPE_SHOOTOUT)
        return;
    if (matchclock.periodIndex > 0) {
        push(IGPOPUP_TYPE_SCORESUMMARY);
        return;
    }
    // The league message is pushed first so that it comes up before the match data.
    if (competition() && matchsettings.stagevalue == ROUND_FIRST)
        push(IGPOPUP_TYPE_LEAGUEDATA);
    push(IGPOPUP_TYPE_MATCHDATA);
}

// Picks one type by rank: own goal, milestone, hat-trick, the scene service's goal flag,
// equalizer, and last the scorer's first, second or other goal. The order of the returns is that
// ranking, so moving one changes which message wins.
int32_t goalType(const PlayerRecord* scorer, const GoalEntry* goal, int32_t lead, int32_t goalsTotal)
{
    int32_t inMatch = scorer->ratings ? scorer->ratings->goals : 0;
    int32_t type = IGPOPUP_TYPE_NORMALGOAL;
    if (inMatch == 1)
        type = IGPOPUP_TYPE_FIRSTGOAL;
    if (inMatch == 2)
        type = IGPOPUP_TYPE_SECONDGOAL;
    // Late means past 90 per cent of the period: with a length of 2700 seconds, from 2431 on. The
    // 64-bit products cannot overflow.
    bool late = (int64_t)matchclock.periodSeconds * 100 > (int64_t)matchclock.periodLength * 90;
    if (goal && (goal->flags & GOAL_OWN))
        return IGPOPUP_TYPE_OWNGOAL;
    // A total of 5, 10 or 15 goals counts, and this comes before the hat-trick test.
    if (competition() && goalsTotal % 5 == 0)
        return IGPOPUP_TYPE_MILESTONE;
    if (inMatch == 3)
        return IGPOPUP_TYPE_HATTRICKHERO;
    if (svc_goalcommentflag())
        return IGPOPUP_TYPE_SCORCHER;
    if (lead == 0 && (Q.largestLead >= 2 || late))
        return IGPOPUP_TYPE_EQUALIZER;
    return type;
}

void onGoal()
{
    // The remembered shot has ended in a goal, so the next restart should not bring up the shots
    // message because of it.
    Q.recentShotUntil = 0;
    if (shootout()) {
        push(IGPOPUP_TYPE_SHOOTOUTSCORE);
        return;
    }
    int32_t lead = matchlog.score[0] - matchlog.score[1];
    if (lead > Q.largestLead)
        Q.largestLead = lead;
    const PlayerRecord* scorer = matchstate.scorer;
    if (scorer) {
        // The slot is taken with a provisional type, because goalType needs the goalsTotal that
        // playerBlock works out.
        if (IgPopupMessage* m = push(IGPOPUP_TYPE_NORMALGOAL)) {
            const GoalEntry* goal = lastGoal();
            m->time = IGPOPUP_displayTime(goal ? goal->time : matchclock.matchSeconds);
            playerBlock(m, scorer);
            m->type = goalType(scorer, goal, lead, m->goalsTotal);
        }
    }
    // Cleared after goalType has read it; done earlier, an equalizer after a lead of two would go
    // unnoticed.
    if (lead == 0)
        Q.largestLead = 0;
}

// Prepares the card without queueing it; onRestart queues it when play is about to resume. There
// is room for one waiting card, and a later booking replaces it.
void onBooking()
{
    const PlayerRecord* p = foulrecord.offender;
    if (!p)
        return;
    IgPopupMessage& m = Q.pendingCard;
    const BookingEntry* b = lastBooking();
    // Without a log entry the card is taken as yellow.
    m.type = b && (b->flags & BOOK_RED) ? IGPOPUP_TYPE_CARDRED : IGPOPUP_TYPE_CARDYELLOW;
    m.time = IGPOPUP_displayTime(b ? b->time : matchclock.matchSeconds);
    playerBlock(&m, p);
    Q.flags |= IGPOPUP_CARDPENDING;
}

void onOffside()
{
    const PlayerRecord* p = foulrecord.offender;
    if (!p)
        return;
    if (IgPopupMessage* m = push(IGPOPUP_TYPE_OFFSIDE)) {
        m->time = timeNow();
        uint32_t offsides = p->ratings ? p->ratings->offsides : 0;
        // The count is stored as raw bytes in a field that topScorer uses for text, so a reader
        // must go by the message type and copy it out the same way.
        memcpy(m->extra, &offsides, sizeof offsides);
        playerBlock(m, p);
    }
}

void cleanSheet()
{
    const int32_t* score = matchlog.score;
    // Needs one side on nought and the other above it: 2-0 gives team 0, 0-1 gives team 1, while
    // 0-0 and 1-1 give no message.
    int32_t team = score[0] == 0 && score[1] > 0 ? 1 : score[1] == 0 && score[0] > 0 ? 0 : -1;
    if (team < 0)
        return;
    const PlayerRecord* keeper = goalkeeper(matchteams[team]);
    if (!keeper || !keeper->view)
        return;
    if (IgPopupMessage* m = push(IGPOPUP_TYPE_CLEANSHEET)) {
        setName(m, keeper->view);
        m->team = team_indexof(keeper);
    }
}

void playerOfTheMatch()
{
    // Starting at -1 makes the range check below reject a result that was not filled in.
    int team = -1, slot = -1;
    msv_AEV_playerofmatch(&team, &slot);
    if (team < 0 || team > 1 || slot < 0 || slot >= MATCHSIDE_squadsize(team))
        return;
    const PlayerView* view = matchteamsetup[team].squad[slot];
    if (!view)
        return;
    if (IgPopupMessage* m = push(IGPOPUP_TYPE_MANOFTHEMATCH)) {
        setName(m, view);
        m->team = team;
    }
}

// Whether this match closes a competition stage, so the top scorer is named.
bool stageEnds()
{
    const MatchSettings& s = matchsettings;
    bool finalMatch = s.stagevalue == ROUND_FINAL && s.lastmatch != 0;
    if (s.matchtype == MATCHTYPE_LEAGUE)
        return finalMatch;
    if (s.matchtype != MATCHTYPE_CUP)
        return false;
    bool roundKind = s.compfamily == 0 || s.compfamily == 2;
    bool cupKind = s.compfamily == 1 || s.compfamily == 3;
    // Families 0 and 2 go by the lowest option bit alone; families 1 and 3 need the last match of
    // the final round.
    return ((s.compoptions & 1) && roundKind) || (cupKind && finalMatch);
}

void topScorer()
{
    if (!stageEnds())
        return;
    const LeadingScorer& lead = leadingscorer;
    if (lead.goals <= 0 && matchlog.score[0] == 0 && matchlog.score[1] == 0)
        return;
    // The search starts from the stored leader's goals and accepts equals. With a leader on 7, a
    // player with 6 before and 1 today takes the title, and among equals the last one visited
    // wins.
    int32_t best = lead.goals;
    int candTeam = -1, candSlot = -1;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < MATCHSIDE_squadsize(t); ++i) {
            const PlayerStatsView* s = matchteamsetup[t].stats[i];
            const PlayerRatings* r = stat_ratings(t, i);
            int32_t total = (s ? s->count : 0) + (r ? r->goals : 0);
            if (matchteamsetup[t].squad[i] && total >= best) {
                best = total;
                candTeam = t, candSlot = i;
            }
        }
    IgPopupMessage* m = push(IGPOPUP_TYPE_TOPSCORER);
    if (!m)
        return;
    // Somebody in this match has caught or passed the leader; otherwise the stored leader's own
    // name and team are used.
    if (candTeam >= 0) {
        const TeamView* tv = teamView(candTeam);
        setName(m, matchteamsetup[candTeam].squad[candSlot]);
        copyText(reinterpret_cast<char*>(m->extra), sizeof m->extra, tv ? tv->name : nullptr, sizeof tv->name,
                 IGPOPUP_EXTRALEN);
        // This is the team's id from its view, not the side number 0 or 1 that the other messages
        // carry.
        m->team = tv ? tv->id : 0;
        m->goalsInMatch = m->goalsTotal = best;
    } else {
        copyText(m->name, sizeof m->name, lead.name, sizeof lead.name, IGPOPUP_NAMELEN);
        copyText(reinterpret_cast<char*>(m->extra), sizeof m->extra, lead.teamName, sizeof lead.teamName,
                 IGPOPUP_EXTRALEN);
        m->team = lead.teamId;
        m->goalsInMatch = m->goalsTotal = lead.goals;
    }
}

void onPeriodEnd()
{
    if (matchsettings.matchtype == MATCHTYPE_SHOOTOUT)
        return;
    // A forfeited match gets this one message and none of the closing ones. The side ahead on
    // score is named, or side 1 when side 0 is not ahead.
    if (Q.flags & IGPOPUP_FORFEITPENDING) {
        if (IgPopupMessage* m = push(IGPOPUP_TYPE_FORFEIT))
            m->team = matchlog.score[0] > matchlog.score[1] ? 0 : 1;
        return;
    }
    push(IGPOPUP_TYPE_SCORESUMMARY);
    if (!(matchclock.periodFlags & PERF_FULLTIME))
        return;
    const PlayerRecord* scorer = matchstate.scorer;
    if (scorer) {
        int32_t kind = matchclock.periodKind;
        // In extra time a recorded scorer is enough; in the special period his team must also have
        // reached the goal target.
        bool golden = kind == PERIOD_EXTRA ||
                      (kind == PERIOD_SPECIAL && matchlog.score[team_indexof(scorer)] >= matchsettings.goaltarget);
        if (golden)
            if (IgPopupMessage* m = push(IGPOPUP_TYPE_GOLDENGOAL)) {
                const GoalEntry* goal = lastGoal();
                m->time = IGPOPUP_displayTime(goal ? goal->time : matchclock.matchSeconds);
                playerBlock(m, scorer);
            }
    }
    // These calls push in the order the messages will be shown.
    cleanSheet();
    playerOfTheMatch();
    topScorer();
}

void onSubstitution(int id)
{
    const PlayerRecord* p = matchstate.subPlayer;
    if (!p)
        return;
    if (IgPopupMessage* m = push(id == EVT_SUBSTART ? IGPOPUP_TYPE_SUBOFF : IGPOPUP_TYPE_SUBON)) {
        setName(m, p->view);
        m->team = team_indexof(p);
        m->time = timeNow();
    }
}

void onShot()
{
    // Stays quiet while a shots or substitution message is queued, or until the gap since the last
    // shots message has passed. The roll comes after these tests, so a suppressed shot draws no
    // random number.
    if (shootout() || queued({IGPOPUP_TYPE_SHOTSONTARGET, IGPOPUP_TYPE_SUBON, IGPOPUP_TYPE_SUBOFF}) ||
        ticks() < Q.nextShotsPopupAt)
        return;
    if (roll()) {
        push(IGPOPUP_TYPE_SHOTSONTARGET);
        Q.nextShotsPopupAt = ticks() + (uint32_t)Q.shotsPopupGap;
    } else {
        // A shot that loses the roll is remembered for a while, giving restartStatistics a second
        // chance to mention it.
        Q.recentShotUntil = ticks() + (uint32_t)Q.recentShotWindow;
    }
}

// The statistics message of a restart in open play.
int32_t restartStatistics()
{
    // Zero stands for no recent shot. With a window of 480, a shot at tick 1000 still counts at
    // 1480 and is dropped at 1481.
    if (Q.recentShotUntil != 0 && Q.recentShotUntil < ticks())
        Q.recentShotUntil = 0;
    bool recentShot = Q.recentShotUntil != 0;
    if (matchstate.restartPhase == PHASE_CORNER && !recentShot) {
        // The toggle lets every other such corner through: after a reset the first returns the
        // corner count and the second falls to the choices below.
        Q.flags ^= IGPOPUP_CORNERTOGGLE;
        if (Q.flags & IGPOPUP_CORNERTOGGLE)
            return IGPOPUP_TYPE_CORNERSWON;
    } else if (recentShot && (rnd_match() & 3) != 0) {
        // Reached three times in four when a shot is recent. Starting the gap here keeps onShot
        // from repeating the message soon after.
        Q.nextShotsPopupAt = ticks() + (uint32_t)Q.shotsPopupGap;
        return IGPOPUP_TYPE_SHOTSONTARGET;
    }
    // Possession is held back until half the period is played, and then comes up about one time in
    // four.
    if (matchclock.periodSeconds < matchclock.periodLength / 2)
        return IGPOPUP_TYPE_SCORESUMMARY;
    return (rnd_match() & 3) == 3 ? IGPOPUP_TYPE_POSSESSION : IGPOPUP_TYPE_SCORESUMMARY;
}

void onRestart()
{
    // The waiting card goes in before the roll, so it does not depend on chance. The flag is
    // cleared even if the queue was full, and the card is then dropped.
    if (Q.flags & IGPOPUP_CARDPENDING) {
        if (IgPopupMessage* m = push(Q.pendingCard.type))
            *m = Q.pendingCard;
        Q.flags &= ~IGPOPUP_CARDPENDING;
    }
    // The queue is checked first, so no random number is drawn while a substitution message is
    // waiting.
    if (queued({IGPOPUP_TYPE_SUBOFF, IGPOPUP_TYPE_SUBON}) || !roll())
        return;
    if (matchstate.restartPhase == PHASE_KICKOFF) {
        // At second 0 onPeriodStart has already spoken for the kick-off, so only later ones show
        // the score.
        if (matchclock.periodSeconds != 0)
            push(IGPOPUP_TYPE_SCORESUMMARY);
        return;
    }
    if (shootout())
        return;
    push(restartStatistics());
}

void onInjury()
{
    const PlayerRecord* p = foulrecord.injured;
    if (!p)
        return;
    if (IgPopupMessage* m = push(IGPOPUP_TYPE_INJURY)) {
        m->time = timeNow();
        playerBlock(m, p);
    }
}

} // namespace

void IGPOPUP_startMatch(int32_t memoryClass, IgPopupFoulHook foulHook)
{
    // The old hook is removed first and the new one set once the queue has been opened.
    Q.foulHook = nullptr;
    IGPOPUP_open(memoryClass);
    Q.foulHook = foulHook;
    // A match set up again keeps the one listener it has.
    if (!evt_haslistener(EVT_FOULWHISTLE, IGPOPUP_onFoul))
        evt_addlistener(EVT_FOULWHISTLE, IGPOPUP_onFoul);
}

void IGPOPUP_open(int32_t memoryClass)
{
    // Opening twice changes nothing, which also keeps the listeners from being added a second
    // time.
    if (Q.messages)
        return;
    Q.messages = static_cast<IgPopupMessage*>(ARENA_reservememadr(BLOCKNAME, BLOCKSIZE, (uint32_t)memoryClass));
    // Without the block no listeners are added, and the null pointer makes the reading calls
    // return null.
    if (!Q.messages)
        return;
    for (int id : LISTENED)
        evt_addlistener(id, IGPOPUP_onMatchEvent);
    // These defaults replace earlier settings, so IGPOPUP_setFrequency has to be called after
    // opening. At 0, rolled messages stay away during open play.
    Q.chancePercent = 50;
    Q.openPlayChancePercent = 0;
    Q.shotsPopupGap = SHOTSGAP;
    Q.recentShotWindow = SHOTWINDOW;
    clearState();
}

void IGPOPUP_close()
{
    if (!Q.messages)
        return;
    // The listeners go before the block they write to. The foul listener is not in this list and
    // stays.
    for (int id : LISTENED)
        evt_removelistener(id, IGPOPUP_onMatchEvent);
    ARENA_purgememadr(Q.messages);
    // The null pointer marks the queue closed and lets IGPOPUP_open work again.
    Q.messages = nullptr;
}

void IGPOPUP_reset()
{
    clearState();
}

void IGPOPUP_setFrequency(int32_t percent, int32_t openPlayPercent)
{
    // Clamped before narrowing to a byte, where 300 would otherwise turn into 44.
    Q.chancePercent = (uint8_t)std::clamp(percent, 0, 100);
    Q.openPlayChancePercent = (uint8_t)std::clamp(openPlayPercent, 0, 100);
}

// The pointer is to slot 0 itself. After IGPOPUP_pop the same address holds the next message, so
// ask again instead of keeping it.
IgPopupMessage* IGPOPUP_current()
{
    return Q.messages && Q.count > 0 ? &Q.messages[0] : nullptr;
}

IgPopupMessage* IGPOPUP_peekNext()
{
    return Q.messages && Q.count >= 2 ? &Q.messages[1] : nullptr;
}

void IGPOPUP_pop()
{
    if (!Q.messages || Q.count <= 0)
        return;
    // The count drops first and then says how many messages to move: from 3 it becomes 2, and
    // slots 1 and 2 go to 0 and 1. The upper limit keeps the move inside IGPOPUP_SLOTS, and
    // memmove is needed because the ranges overlap.
    Q.count = std::min(Q.count - 1, IGPOPUP_SLOTS - 1);
    if (Q.count > 0)
        memmove(&Q.messages[0], &Q.messages[1], (size_t)Q.count * sizeof(IgPopupMessage));
}

void IGPOPUP_onMatchEvent(int id)
{
    // With both chances at 0 nothing is queued, not even goals and cards, which otherwise need no
    // roll.
    if (!Q.messages || matchsettings.matchtype == MATCHTYPE_TRAINING ||
        (Q.chancePercent == 0 && Q.openPlayChancePercent == 0))
        return;
    switch (id) {
    case EVT_PERIODSTART: onPeriodStart(); break;
    case EVT_GOAL: onGoal(); break;
    case EVT_FOULCARD: onBooking(); break;
    case EVT_OFFSIDE: onOffside(); break;
    case EVT_PERIODEND: onPeriodEnd(); break;
    // The forfeit message waits for the period end, when onPeriodEnd reads the score.
    case EVT_FORFEIT: Q.flags |= IGPOPUP_FORFEITPENDING; break;
    case EVT_SUBSTART:
    case EVT_SUBCHANGED: onSubstitution(id); break;
    case EVT_WOODWORK:
    case EVT_KEEPERSAVE: onShot(); break;
    case EVT_REFTORESTART: onRestart(); break;
    case EVT_PLAYERDOWN: onInjury(); break;
    case EVT_CROWDMOMENT:
        if (roll())
            push(IGPOPUP_TYPE_SCORESUMMARY);
        break;
    case EVT_NEXTSHOOTOUTKICK: push(IGPOPUP_TYPE_SHOOTOUTSCORE); break;
    default: break;
    }
}

// The hook of a foul: with the player's controller device, when his team's
// first two counters and his ratings' barred bit say so.  Nothing installs
// a hook in this game.
void IGPOPUP_onFoul(int)
{
    const PlayerRecord* p = foulrecord.offender;
    if (!Q.foulHook || !p || !p->controller || !p->team || !p->ratings)
        return;
    const TeamRecord* t = p->team;
    // With 11 players, humanCount must be at least 10. The subtraction is unsigned, so a count of
    // 0 or 1 wraps to a huge number and the test fails.
    if (t->playerCount - 2u < t->humanCount && (p->ratings->status & RATE_BARRED))
        Q.foulHook(p->controller->index);
}

// Gives each side's share of possession in whole per cent, adding up to 100 when any was counted
// and both 0 otherwise. Null outputs are left alone.
void IGPOPUP_getPossession(int32_t* team0, int32_t* team1)
{
    if (!team0 || !team1)
        return;
    uint32_t H = (uint32_t)matchsettings.halflength;
    uint32_t normal = H * 60u, extra = H * 20u;
    if (normal == 0 || extra == 0) {   // no half length: nobody has had the ball
        *team0 = *team1 = 0;
        return;
    }
    int32_t v[2][SQUAD_MAX] = {};
    uint16_t total = 0;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < MATCHSIDE_squadsize(t); ++i) {
            const PlayerRatings* r = stat_ratings(t, i);
            uint32_t a = (uint32_t)r->possessionTicks, b = (uint32_t)r->possessionTicksExtra;
            // Scales the ticks to a half length of 45. At 5, normal is 300, so 3000 ticks become
            // 27000 here and 450 after the division by 60.
            uint32_t minutes = a * 2700u / normal + b * 900u / extra;
            v[t][i] = (int32_t)minutes / 60;
            total = (uint16_t)(total + v[t][i]);
        }
    int32_t share[2] = {0, 0};
    if (total != 0) {
        int32_t sum = 0, first = -1;
        for (int i = 0; i < SQUAD_MAX; ++i)
            for (int t = 0; t < 2; ++t) {
                int32_t term = (int32_t)((int64_t)v[t][i] * 100 / total);
                share[t] += term;
                sum += term;
                // Remembers the side of the first player with possession, by squad index and then
                // by team, to receive the rounding remainder.
                if (first < 0 && v[t][i] != 0)
                    first = t;
            }
        if (first >= 0)
            share[first] += 100 - sum;
    }
    *team0 = share[0];
    *team1 = share[1];
}

// Converts match seconds to the time shown, as if a half lasted 45 minutes. At half length 5, 150
// seconds become 150 * 45 / 5 = 1350, or 22:30.
int32_t IGPOPUP_displayTime(int32_t seconds)
{
    if (matchsettings.matchtype == MATCHTYPE_DECIDED)
        return seconds;
    // The end is this period's length plus those before it, so time played beyond it shows as the
    // end: 310 seconds in a first period of 300 count as 300 and give 2700.
    int64_t end = matchclock.periodLength;
    // The clamp keeps the loop inside the MATCH_PERIODS range whatever the period index says.
    int32_t earlier = std::clamp(matchclock.periodIndex, 0, MATCH_PERIODS);
    for (int32_t k = 0; k < earlier; ++k)
        end += periodschedule[k].length;
    int64_t t = std::min<int64_t>(seconds, end) * 45;
    int64_t H = matchsettings.halflength;
    return (int32_t)(H != 0 ? t / H : t);
}
