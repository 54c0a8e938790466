/*
 * Speaks the lines around the match and its periods: the introduction, kick-off, half-time, full
 * time, shoot-out and the running score. AEV_periodend gives the awards, holds further speech and
 * sends the period to its ending, which picks a trophy line or one from score tables.
 * AEV_resulttick looks after the delayed scoreline, the goalless line and the weather line, which
 * use flags and due ticks in aevresult. Before the match, AEV_fillprematch must have filled the
 * eight slots before AEV_beforematch plays them.
 */
#include "audio/aevresult.h"

#include "audio/aev.h"
#include "audio/aevchant.h"
#include "audio/aevcomm.h"
#include "audio/aevrating.h"
#include "audio/aevspeech.h"
#include "audio/audspeech.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

ResultState aevresult;

namespace {

constexpr int OPTION_COMMENTARY = 3;

// The k-th entry of a table in (high, low) row order: h = 0: a = 0; h = 1:
// a = 0, 1; ...
int rowentry(int32_t h, int32_t a)
{
    // A score of 3-1 gives 3 * 4 / 2 + 1 = 7. High scores 0 to 5 fill entries 0 to 20, which is
    // why callers test for a high score below 6 and use the event after the block for the rest.
    return int(h * (h + 1) / 2 + a);
}

bool nocommentary()
{
    return matchsettings.nocommentary != 0;
}

PlayerRecord* firstplayer(int team)
{
    return team == 0 || team == 1 ? matchteams[team].players[0] : nullptr;
}

// The team's database id, 0 without a view.
int teamid(int team)
{
    const TeamView* v = matchteamsetup[team].view;
    return v ? v->id : 0;
}

uint32_t decidingflags(int team)
{
    return matchteamsetup[team].decidingFlags;
}

bool shootoutperiod()
{
    return matchclock.periodKind == PERIOD_SHOOTOUT;
}

// The winner by goals, or by shoot-out goals in a shoot-out period: team 0
// unless team 0 has fewer; -1 for a draw.
// The goals, or the shoot-out goals in a shoot-out period.
void periodscores(int64_t* s0, int64_t* s1)
{
    // Shoot-out goals are kept apart from the match goals, so a shoot-out period is judged on them
    // alone.
    if (shootoutperiod()) {
        *s0 = shootoutrecord.scored[0];
        *s1 = shootoutrecord.scored[1];
    } else {
        *s0 = matchlog.score[0];
        *s1 = matchlog.score[1];
    }
}

int winnerbygoals(bool* draw)
{
    int64_t s0, s1;
    periodscores(&s0, &s1);
    if (draw)
        *draw = s0 == s1;
    // Equal scores also give 0, so a caller that cares must ask for the draw flag.
    return s0 < s1 ? 1 : 0;
}

PlayerRecord* opposingtoucher()
{
    return matchstate.ownGoalPlayer;
}

void say(int event, PlayerRecord* player = nullptr)
{
    AEV_saynow(event, player);
}

// The title or trophy line for a team id 1..20 from a block.
int titleline(int block, int team)
{
    int id = teamid(team);
    // Only ids 1 to 20 have an offset in the table; others give -1, meaning no line.
    if (id < 1 || id > 20)
        return -1;
    return block + AEV_titleoffsets[id - 1];
}

// 1 when the line was said (or held).
int trophyline()
{
    bool draw;
    int w = winnerbygoals(&draw);
    int context = AEV_competitioncontext();
    int line = -1, speaker = w;
    if (context == 5 && draw) {
        line = 593;
    } else if (context == 0 && (decidingflags(0) & DECIDE_LASTLEAGUEMATCH) &&
               (decidingflags(1) & DECIDE_LASTLEAGUEMATCH)) {
        // The second team is tested last and wins a tie.
        for (int t = 0; t < 2; t++) {
            uint32_t f = decidingflags(t);
            // Each team is tested with the flag for its own result, so the losing team can take
            // the title if its loss flag is set.
            bool fits = draw ? (f & DECIDE_TITLEDRAW) : w == t ? (f & DECIDE_TITLEWIN) : (f & DECIDE_TITLELOSS);
            if (fits) {
                int l = titleline(1034, t);
                if (l >= 0)
                    line = l, speaker = t;
            }
        }
    } else if (context >= 1 && context <= 3 && matchsettings.stagevalue == 8) {
        // Indexed by context 1 to 3; entry 0 only fills the place.
        static const int blocks[4] = {0, 1013, 1055, 1076};
        line = titleline(blocks[context], w);
    } else if (context == 4 && matchteams[w].flags != 0) {
        line = 1012;
    }
    if (line < 0)
        return 0;
    // The result is passed on: when the line is not taken, AEV_resultcomment goes on to the
    // ordinary result lines.
    return AEV_saynow(line, firstplayer(speaker));
}

// The lines of the full time: periods 2 and 3 with no opposing toucher
// named have their own.
void fulltimeending()
{
    aev.hold = 1;
    aev.emphasis = 1;
    // With too few players on a side the hold is lifted again and only the crowd is heard.
    if (!AEV_enoughplayers()) {
        aev.hold = 0;
        AEV_commentcrowd(10);
        return;
    }
    int period = matchclock.periodIndex;
    // AEV_resultcomment holds the same two lines; they are said here so that the crowd comes
    // between them.
    if ((period == 2 || period == 3) && !opposingtoucher()) {
        say(594);
        AEV_commentcrowd(10);
        say(67);
        return;
    }
    AEV_commentcrowd(10);
    AEV_resultcomment();
}

void halftime()
{
    if (AEV_matchtype() == 2)
        return;
    // A match stopped for lack of players ends here and gets no half-time lines.
    if (!AEV_enoughplayers()) {
        fulltimeending();
        return;
    }
    aev.release = 1;
    int32_t h, a;
    AEV_sortedscore(&h, &a);
    if (h < 6) {
        // A half-time score of 2-1 gives k = 4, so events 558 and 427.
        int k = rowentry(h, a);
        say(554 + k);
        say(423 + k);
    } else {
        say(575);
        say(444);
    }
    AEV_addtimer(AEV_chanthalftime, 240);
}

void periodhandler(int period)
{
    // A break with enough players on both sides means that play goes on, so cases 1 to 3 use it to
    // tell a pause from the end.
    bool breakfollows = matchstate.phase == PHASE_BREAK && AEV_enoughplayers();
    int32_t type = AEV_matchtype();
    switch (period) {
    case 0:
        halftime();
        break;
    case 1:
        // Play goes on after the second period only in some match types; the rest get the
        // full-time ending.
        if (type != 0 && type != MATCHTYPE_DECIDED && breakfollows) {
            aev.release = 1;
            say(593);
        } else {
            fulltimeending();
        }
        break;
    case 2:
    case 3:
        if (breakfollows)
            say(period == 2 ? 620 : 621);
        else
            fulltimeending();
        break;
    case 4:
        AEV_shootoutending(true);
        break;
    default:
        break;
    }
}

// The commentary louder at a break: the option saved, then raised by 50.
void boost()
{
    if (!AEV_optionhooks())
        return;
    int v = aevhost.getoption(OPTION_COMMENTARY);
    // Clamped to a byte because AEV_volumesync later writes this value back.
    aevresult.savedOption = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    int up = aevresult.savedOption + 50;
    // An option of 30 becomes 80, and one of 70 stops at 100.
    aevhost.setoption(OPTION_COMMENTARY, up > 100 ? 100 : up);
}

void scorelinetick()
{
    // The request stays pending until the ball zone, the due tick and the replay flag all allow
    // it.
    if (!aev.scorelinePending || aev.ballZone <= 1 || AEV_now() < aevresult.scorelineDue || aevcomm.replay)
        return;
    int32_t h, a;
    AEV_sortedscore(&h, &a);
    // Cleared before the tests below, so a scoreline turned down there is dropped and not tried
    // again.
    aev.scorelinePending = 0;
    if (AEV_progress() >= 2400)
        return;
    // One goal short of the target, or beyond, the score is not announced.
    if (AEV_matchtype() == MATCHTYPE_DECIDED && h >= int64_t(matchsettings.goaltarget) - 1)
        return;
    int line;
    if (h == 0)
        return;
    if (h < 6) {
        // The lower score differs from the one last announced, so the trailing side has pulled one
        // back. Going from 3-0 to 3-1 gives 769 + rowentry(2 - 1, 0) = 770, while 3-0 itself gives
        // 779 + 6 - 1 = 784. The 1 is taken off because 0-0 has no line, which puts 1-0 at 779.
        bool trailerscored = a >= 1 && h >= 2 && h - a >= 1 && a != aevresult.scorelineLow;
        line = trailerscored ? 769 + rowentry(h - 2, a - 1) : 779 + rowentry(h, a) - 1;
    } else {
        line = 799;
    }
    say(line);
    aevresult.scorelineLow = a;
}

bool nearcentre()
{
    return AEV_abs(matchball.position.z) <= pitchgeom.halfLength / 2;
}

void quiettick()
{
    if (aevresult.quietDone || AEV_matchtype() == MATCHTYPE_DECIDED || matchsettings.halflength < 3 ||
        aev.scorelinePending || !nearcentre() || !AEV_openplay() || matchclock.periodIndex != 0)
        return;
    int32_t p = AEV_progress();
    // Only a goalless first period between 2400 and 2660 on the 2700 scale qualifies, close to its
    // end.
    if (p < 2400 || p > 2660 || matchlog.score[0] != 0 || matchlog.score[1] != 0)
        return;
    aevresult.quietDone = 1;
    AEV_clearqueue();
    AEV_queuespeech(628, AEV_NOFOLLOWUP, nullptr);
    AEV_sayqueued();
}

void weathertick()
{
    if (aevresult.weatherDone || aev.scorelinePending || !nearcentre() || matchsettings.dayornight == 2)
        return;
    // The gap counts from the last line, and from the last time it passed.
    if (AEV_elapsed(aev.lastLineTick) < aev.weatherCommentGap ||
        AEV_elapsed(aevresult.weatherTick) < aev.weatherCommentGap)
        return;
    // Restarted before the tests below, so a failed try waits for a whole new gap of 240 to 600
    // ticks.
    aevresult.weatherTick = AEV_now();
    aev.weatherCommentGap = 240 + rnd_show() % 361;
    int32_t p = AEV_progress();
    if (!AEV_openplay() || matchclock.periodKind != PERIOD_FIRST || p < 1500 || p > 2400)
        return;
    // Set even when the weather has no line, which ends the checks for this period.
    aevresult.weatherDone = 1;
    if (matchsettings.weather == WEATHER_RAIN)
        say(918 + int(rnd_show() & 1));
    else if (matchsettings.weather == WEATHER_SNOW)
        say(924 + int(rnd_show() & 1));
}

// Slot 14 with the event's queue mode, no admission and no bookkeeping.
void sayprematch(int event)
{
    if (event < 0 || event >= AEV_EVENTS)
        return;
    // An event without samples is skipped, which also keeps the remainder below from dividing by
    // zero.
    int count = aevhost.eventsamples(event);
    if (count <= 0)
        return;
    int variant = int((rnd_show() & 255) % uint32_t(count));
    int mode = AEV_eventmode(AEV_speechevents[event]);
    aevhost.playevent(event, variant, mode);
    AEV_logcall("slot14 ev=%d var=%d mode=%d", event, variant, mode);
}

int stageclass()
{
    int32_t s = matchsettings.stagevalue;
    return s == 8 ? 2 : s == 6 || s == 7 ? 1 : 0;
}

} // namespace

int AEV_competitioncontext()
{
    return AUD_competitioncontext();
}

int32_t AEV_progress()
{
    int32_t len = matchclock.periodLength;
    if (len <= 0)
        return 0;
    // Scales any period length to 2700, so half a period gives 1350. The product is formed in 64
    // bits, and the clamp lets the result fit 32.
    int64_t p = int64_t(matchclock.periodSeconds) * 2700 / len;
    return int32_t(p < 0 ? 0 : p > 1000000 ? 1000000 : p);
}

void AEV_sortedscore(int32_t* high, int32_t* low)
{
    // Negative scores count as 0, which keeps the table rows in range.
    int32_t s0 = matchlog.score[0] < 0 ? 0 : matchlog.score[0];
    int32_t s1 = matchlog.score[1] < 0 ? 0 : matchlog.score[1];
    *high = s0 > s1 ? s0 : s1;
    *low = s0 > s1 ? s1 : s0;
}

bool AEV_enoughplayers()
{
    return !stat_toofewplayers(0) && !stat_toofewplayers(1);
}

void AEV_resultreset()
{
    // The two context bytes and the position of the next one survive the reset, so values handed
    // over before it are not lost.
    uint8_t bytes[2] = {aevresult.contextByte[0], aevresult.contextByte[1]};
    uint8_t next = aevresult.nextByte;
    aevresult = ResultState{};
    for (int16_t& s : aevresult.prematch)
        s = -1;
    aevresult.contextByte[0] = bytes[0];
    aevresult.contextByte[1] = bytes[1];
    aevresult.nextByte = next;
    // Rounds count from 1, so -1 makes the first kick of a shoot-out announce its score.
    aevresult.shootoutRound = -1;
    aevresult.weatherTick = AEV_now();
}

void AEV_resultperiod()
{
    aevresult.quietDone = aevresult.weatherDone = 0;
}

void AEV_setbeforematchbyte(int value)
{
    // Calls fill the two entries in turn: starting from entry 0, a third call overwrites the first
    // value.
    aevresult.contextByte[aevresult.nextByte & 1] = uint8_t(value);
    aevresult.nextByte ^= 1;
}

void AEV_fillprematch()
{
    ResultState& r = aevresult;
    // Slots left at -1 are skipped by sayprematch.
    for (int16_t& s : r.prematch)
        s = -1;
    r.prematch[0] = 102;
    r.prematch[2] = 68;
    r.prematch[3] = 287;
    r.prematch[7] = 499;
    uint8_t w = matchsettings.weather;
    if (w <= WEATHER_SUNNY) {
        // For these weathers the lines are for matches outside setting 2; with it slot 6 stays
        // empty and slot 7 keeps 499.
        if (matchsettings.dayornight != 2) {
            r.prematch[6] = int16_t(148 + w);
            r.prematch[7] = int16_t(446 + w);
        }
    } else if (w <= 4) {
        // Weather 3 gives 151 and 449; no day or night test applies here.
        r.prematch[6] = int16_t(150 + (w - 2));
        r.prematch[7] = int16_t(448 + (w - 2));
    }
    for (int t = 0; t < 2; t++) {
        int id = teamid(t);
        if (id < 1 || id > 20)
            continue;
        const TeamLines& l = AEV_teamlines[id - 1];
        int b = r.contextByte[t] ? 1 : 0;
        r.prematch[4 + t] = t == 0 ? l.first[b] : l.second[b];
    }
    int home = teamid(0);
    // Home ids 1 to 113 have a ground line; any other keeps 287.
    if (home >= 1 && home <= 113)
        r.prematch[3] = AEV_homegrounds[home - 1];
    const OpeningLines& o = AEV_openings[AEV_competitioncontext()][stageclass()][matchsettings.leg ? 1 : 0];
    r.prematch[0] = o.opening;
    r.prematch[1] = o.occasion;
    // A second occasion line takes over both weather slots, so this must come after the weather is
    // filled in.
    if (o.occasion2 >= 0) {
        r.prematch[6] = o.occasion2;
        r.prematch[7] = o.followup;
    }
}

void AEV_beforematch()
{
    aev.hold = 0;
    if (matchclock.totalTicks == 0 && !AEV_enoughplayers())
        return;
    aevhost.crowdstart(aevparams.crowdStartLevel);
    // Without commentary the crowd has already been started and still reacts, but no slot is
    // played.
    if (nocommentary()) {
        AEV_commentcrowd(13);
        return;
    }
    if (!AEV_nametestbed())
        AEV_fillprematch();
    // Raised only while the slots are played, and lowered again before the function ends.
    aev.skipFirstTeam = AEV_competitioncontext() == 0 ? 1 : 0;
    // Slots 6 and 7 are played ahead of the team lines in 4 and 5.
    static const int order[AEV_PREMATCHSLOTS] = {0, 1, 2, 3, 6, 7, 4, 5};
    for (int slot : order)
        sayprematch(aevresult.prematch[slot]);
    aev.skipFirstTeam = 0;
    AEV_duckforspeech();
}

void AEV_prematchtail()
{
    if ((matchclock.totalTicks == 0 && !AEV_enoughplayers()) || nocommentary())
        return;
    AEV_duckforspeech();
    aevhost.prematchtail();
}

void AEV_prematch()
{
    AEV_beforematch();
    AEV_prematchtail();
}

void AEV_kickoffcomment()
{
    // Counts 60 ticks to the second, so only the first three ticks of a period, 0 to 2, speak.
    int64_t sincekickoff = int64_t(matchclock.periodSeconds) * 60 + matchclock.clockTicks;
    if (sincekickoff < 0 || sincekickoff >= 3)
        return;
    if (matchclock.periodIndex == 0)
        say(622);
    else if (matchclock.periodIndex == 1 && AEV_matchtype() != MATCHTYPE_DECIDED)
        say(625);
    else
        return;
    // Counts as a name call, so ordinary names wait 180 ticks after the kick-off line.
    aevcomm.nameTick = AEV_now();
}

int AEV_volumesync()
{
    if (AEV_matchtype() == MATCHTYPE_DECIDED || !AEV_optionhooks())
        return 1;
    // The first period stores the player's setting; later ones write it back and so undo the raise
    // made by boost.
    if (matchclock.periodIndex == 0) {
        int v = aevhost.getoption(OPTION_COMMENTARY);
        aevresult.savedOption = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    } else {
        aevhost.setoption(OPTION_COMMENTARY, aevresult.savedOption);
    }
    return 1;
}

void AEV_periodend()
{
    AEV_logcall("period end %d score %d-%d", int(matchclock.periodIndex), int(matchlog.score[0]),
                int(matchlog.score[1]));
    if (nocommentary())
        return;
    if (matchclock.periodFlags & PERF_FULLTIME) {
        bool draw;
        int w = winnerbygoals(&draw);
        // A draw is passed as 2, which gives no awards. In a shoot-out the winner comes from its
        // own goals, and the flag withholds the clean sheet.
        AEV_fulltimeawards(draw ? 2 : w, shootoutperiod());
    }
    aev.hold = 1;
    aev.scorelinePending = 0;
    boost();
    // Matches of this type are handled as period 1, whose case sends them to the full-time ending.
    periodhandler(AEV_matchtype() == MATCHTYPE_DECIDED ? 1 : matchclock.periodIndex);
}

void AEV_resultcomment()
{
    if (!AEV_enoughplayers() || AEV_matchtype() == MATCHTYPE_DECIDED)
        return;
    if (trophyline())
        return;
    int period = matchclock.periodIndex;
    if (period == 2 || period == 3) {
        // When an own-goal player is recorded, nothing is said here for these periods.
        if (!opposingtoucher()) {
            say(594);
            say(67);
        }
        return;
    }
    if (period == 4) {
        AEV_shootoutending(false);
        return;
    }
    int32_t h, a;
    AEV_sortedscore(&h, &a);
    PlayerRecord* p = firstplayer(winnerbygoals(nullptr));
    if (h < 6) {
        // A final score of 1-0 gives k = 1, so events 596 and 402, both said with the winning
        // team's first player.
        int k = rowentry(h, a);
        say(595 + k, p);
        say(401 + k, p);
    } else {
        say(616, p);
        say(422, p);
    }
}

void AEV_shootoutending(bool crowd)
{
    aev.emphasis = 1;
    int w = shootoutrecord.scored[0] < shootoutrecord.scored[1] ? 1 : 0;
    PlayerRecord* p = firstplayer(w);
    int first = 618, last = 2;
    // The scored flag decides first; the recorded outcome matters only without it. The three cases
    // give the pairs 617 and 1, 618 and 2, 619 and 3.
    if (matchstate.flags & MSF_SHOOTOUTSCORED)
        first = 617, last = 1;
    else if (aevresult.shootoutOutcome != SHOOTOUT_MISSED)
        first = 619, last = 3;
    say(first, p);
    if (crowd)
        AEV_commentcrowd(10);
    say(last, p);
}

void AEV_schedulescoreline()
{
    if (shootoutperiod())
        return;
    // After the first period a goal later than 2430 gets no scoreline, as the result lines are
    // near.
    if (matchclock.periodIndex != 0 && AEV_progress() > 2430 && AEV_matchtype() != MATCHTYPE_DECIDED)
        return;
    aev.scorelinePending = 1;
    // Due 8 to 10 ticks from now; scorelinetick may hold it longer.
    aevresult.scorelineDue = AEV_now() + 8 + rnd_show() % 3;
}

void AEV_resulttick()
{
    scorelinetick();
    quiettick();
    weathertick();
}

void AEV_shootoutkickline(PlayerRecord* taker)
{
    const ShootoutRecord& s = shootoutrecord;
    if (s.flags & SHOOT_DECIDED)
        return;
    uint32_t h = s.scored[0] > s.scored[1] ? s.scored[0] : s.scored[1];
    uint32_t a = s.scored[0] > s.scored[1] ? s.scored[1] : s.scored[0];
    // The kick number counts from 0, the round from 1.
    int32_t round = int32_t(s.kickNumber) + 1;
    AEV_clearqueue();
    // The score is given once a round, so a repeated call for the same kick says only the taker's
    // line.
    if (round != aevresult.shootoutRound && h < 6) {
        if (a < 6 && h >= 1)
            AEV_queuespeech(AEV_shootoutlines[h][a], AEV_NOFOLLOWUP, nullptr);
        // With a high score below 6 this can only be 5-5 after the first five rounds.
        if (a >= 5 && h >= 5 && round > 5)
            AEV_queuespeech(801, AEV_NOFOLLOWUP, nullptr);
    }
    // The kick line names its taker: without him it cannot be said.
    AEV_queuespeech(578, AEV_NOFOLLOWUP, taker);
    AEV_sayqueued();
    aevresult.shootoutRound = round;
}

int AEV_leadingteam()
{
    int64_t s0, s1;
    periodscores(&s0, &s1);
    // Gives 2 when level, unlike winnerbygoals, which gives 0 and a separate draw flag.
    return s0 > s1 ? 0 : s1 > s0 ? 1 : 2;
}
